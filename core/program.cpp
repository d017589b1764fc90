#include "core/program.h"

#include <iostream>

#include "core/errors.h"

namespace vorn::core {

int run_program(const std::string& name, const std::function<void(Runtime&)>& body) {
  Runtime rt;
  int code = 0;
  bool failed = false;
  try {
    body(rt);
  } catch (const DataStop& s) {
    code = s.code();
    failed = code != 0;
    if (!s.text().empty()) std::cerr << " " << name << ": " << s.text() << '\n';
  } catch (const IoError& e) {
    std::cerr << " " << name << ": " << e.what() << '\n';
    code = kExitIo;
    failed = true;
  } catch (const std::exception& e) {
    std::cerr << " " << name << ": internal error: " << e.what() << '\n';
    code = kExitInternal;
    failed = true;
  }
  try {
    rt.close_all(failed);
  } catch (const std::exception& e) {
    std::cerr << " " << name << ": " << e.what() << '\n';
    if (code == 0) code = kExitIo;
  }
  std::cout.flush();
  std::cerr.flush();
  return code;
}

}  // namespace vorn::core
