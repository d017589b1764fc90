// Writer of the plot data file.
#include "spectra/plotob.h"

#include <stdexcept>

#include "core/record.h"

namespace vorn::spectra {

void WRPLOT(core::Runtime& rt, const PlotSet& set) {
  const auto& [x, y, z, n, control1, control2, control3, real_control, control4, title1, title2,
               control5] = set;
  if (n < 0) throw std::invalid_argument("WRPLOT: negative number of points");
  const auto count = static_cast<size_t>(n);
  if (x.size() < count || y.size() < count || z.size() < count)
    throw std::invalid_argument("WRPLOT: plot array shorter than the number of points");

  // First data set of the run: an existing PLOTOB is taken, a missing one
  // created; either way it is written from its start, so the data sets of an
  // earlier run are replaced.
  if (!rt.is_open(kPlotUnit))
    rt.open(kPlotUnit, kPlotFileName, core::Status::Unknown, core::Form::Unformatted);

  core::Record head;
  head.i32(n).i32(control1).i32(control2).i32(control3).f32(real_control).i32(control4);
  head.text(title1, kPlotTitleLength).text(title2, kPlotTitleLength).i32(control5);
  rt.write_record(kPlotUnit, head);

  core::Record data;
  data.f32s(x.first(count)).f32s(y.first(count)).f32s(z.first(count));
  rt.write_record(kPlotUnit, data);
}

}  // namespace vorn::spectra
