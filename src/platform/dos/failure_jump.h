#pragma once
// The run-time's own failures: no memory (operator new, the C++ library's
// length errors) and any other library error. Each is raised at the place
// that the innermost trap names for failures that are not the program's
// own, as a hosted build reports its std::bad_alloc and other exceptions.

namespace kvl::dos {

[[noreturn]] void raise_no_memory();
[[noreturn]] void raise_library_failure();

}  // namespace kvl::dos
