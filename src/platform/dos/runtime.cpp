// Start-up and end of KVL.COM, and the few functions that the compiler
// calls on its own (memcpy, memset, ..., the 64-bit divisions) or that the
// C++ library's headers call (its errors, which raise failures).

#include "platform/dos/runtime.h"

#include <cstdint>

#include "platform/dos/dos_api.h"
#include "platform/dos/failure_jump.h"
#include "platform/dos/heap.h"

extern "C" {
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
extern char __bss_end[];
}

int main(int argc, char** argv);

namespace kvl::dos {

namespace {

// Room kept for the stack at the top of the segment (the screen model,
// 4 KiB, lives on it), and the least heap a run starts with: com.ld checks
// that the program leaves both below the highest stack DOS gives.
constexpr std::uint16_t kStackSize = 10 * 1024;
constexpr std::uint16_t kLeastHeap = 1024;
constexpr std::uint8_t kStackPattern = 0xA5;

std::uint16_t psp = 0;
std::uint16_t stack_floor = 0;
void (*restore_at_exit)() = nullptr;

std::uint16_t stack_pointer() {
  std::uint16_t sp;
  asm volatile("movw %%sp, %0" : "=r"(sp));
  return sp;
}

}  // namespace

std::uint16_t psp_segment() { return psp; }

std::size_t stack_never_used() {
  std::size_t count = 0;
  const auto* stack = reinterpret_cast<const volatile std::uint8_t*>(std::uintptr_t{stack_floor});
  while (stack[count] == kStackPattern) ++count;
  return count;
}

void at_exit(void (*restore)()) { restore_at_exit = restore; }

void exit_process(int status) {
  if (void (*restore)() = restore_at_exit) {
    restore_at_exit = nullptr;
    restore();
  }
  Registers r = registers(static_cast<std::uint16_t>(0x4C00 | (status & 0xFF)));
  dos_call(r);
  __builtin_unreachable();
}

}  // namespace kvl::dos

using namespace kvl::dos;

extern "C" [[noreturn]] void kvl_dos_start() {
  psp = own_segment();
  // A .COM gets the whole segment when there is room; DOS puts the stack
  // at the top of a smaller block, but DOSBox leaves it at FFFEh: the
  // block's end (PSP:02h) bounds the room as well.
  const std::uint16_t top = stack_pointer();
  const auto block = static_cast<std::uint16_t>(peek_word(psp, 0x02) - psp);
  const std::uint32_t block_end = std::uint32_t{block} * 16;
  const auto heap_start = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(__bss_end));
  if (top < heap_start + kStackSize + kLeastHeap ||
      block_end < std::uint32_t{heap_start} + kStackSize + kLeastHeap) {
    static const char message[] = "Not enough memory\r\n$";
    Registers r = registers(0x0900);
    r.dx = offset_of(message);
    dos_call(r);
    exit_process(1);
  }
  stack_floor = static_cast<std::uint16_t>(top - kStackSize);
  // Painted, to tell later how much of it a run used.
  for (std::uint16_t at = stack_floor; at < top - 256; ++at) {
    *reinterpret_cast<volatile std::uint8_t*>(std::uintptr_t{at}) = kStackPattern;
  }
  heap_initialise(heap_start, stack_floor);
  for (void (**constructor)() = __init_array_start; constructor != __init_array_end;
       ++constructor) {
    (*constructor)();
  }
  static char name[] = "KVL";
  static char* arguments[] = {name, nullptr};
  exit_process(main(1, arguments));
}

// -- what the compiler calls

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
  void* result = destination;
  asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
  return result;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (to <= from || to >= from + count) return memcpy(destination, source, count);
  // Overlapping, upwards: copied from the end, backwards.
  to += count - 1;
  from += count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return destination;
}

void* memset(void* destination, int value, std::size_t count) {
  void* result = destination;
  asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
  return result;
}

int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// One string instruction: the type passes look for the bytes that end an
// entry through a whole buffer of the listing at each refill. It counts
// in CX and moves DI, as memcpy does: everything lies in the one segment.
void* memchr(const void* data, int value, std::size_t count) {
  if (count == 0) return nullptr;
  const void* at = data;
  bool found;
  asm volatile("repne scasb" : "+D"(at), "+c"(count), "=@ccz"(found) : "a"(value) : "memory");
  if (!found) return nullptr;
  return const_cast<unsigned char*>(static_cast<const unsigned char*>(at) - 1);
}

// The stops as a set of 256 bits, looked up once a byte: the type passes
// search every entry of the listing for the first byte that ends it.
std::size_t strcspn(const char* text, const char* stops) {
  std::uint32_t set[8] = {1};  // NUL ends the text
  for (; *stops != '\0'; ++stops) {
    const auto c = static_cast<unsigned char>(*stops);
    set[c >> 5] |= std::uint32_t{1} << (c & 31);
  }
  // Four instructions a byte; the bit test reaches the whole set from its
  // first word.
  const char* p = text;
  std::uint32_t byte;
  asm("1:\n\t"
      "movzbl (%0), %1\n\t"
      "incl %0\n\t"
      "btl %1, %2\n\t"
      "jnc 1b"
      : "+r"(p), "=&r"(byte)
      : "m"(set)
      : "memory");
  return static_cast<std::size_t>(p - 1 - text);
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Unsigned 64-bit division, bit by bit: the free space of a drive is the
// only 64-bit number divided, once per run.
static std::uint64_t divide(std::uint64_t dividend, std::uint64_t divisor,
                            std::uint64_t* remainder) {
  std::uint64_t quotient = 0;
  std::uint64_t rest = 0;
  if (divisor == 0) {
    raise_library_failure();
  }
  for (int bit = 63; bit >= 0; --bit) {
    rest = (rest << 1) | ((dividend >> bit) & 1);
    if (rest >= divisor) {
      rest -= divisor;
      quotient |= std::uint64_t{1} << bit;
    }
  }
  if (remainder) *remainder = rest;
  return quotient;
}

std::uint64_t __udivdi3(std::uint64_t a, std::uint64_t b) { return divide(a, b, nullptr); }
std::uint64_t __umoddi3(std::uint64_t a, std::uint64_t b) {
  std::uint64_t rest;
  divide(a, b, &rest);
  return rest;
}
std::uint64_t __udivmoddi4(std::uint64_t a, std::uint64_t b, std::uint64_t* rest) {
  return divide(a, b, rest);
}
std::int64_t __divdi3(std::int64_t a, std::int64_t b) {
  const bool negative = (a < 0) != (b < 0);
  const std::uint64_t q = divide(a < 0 ? -std::uint64_t(a) : std::uint64_t(a),
                                 b < 0 ? -std::uint64_t(b) : std::uint64_t(b), nullptr);
  return negative ? -std::int64_t(q) : std::int64_t(q);
}
std::int64_t __moddi3(std::int64_t a, std::int64_t b) {
  std::uint64_t rest;
  divide(a < 0 ? -std::uint64_t(a) : std::uint64_t(a), b < 0 ? -std::uint64_t(b) : std::uint64_t(b),
         &rest);
  return a < 0 ? -std::int64_t(rest) : std::int64_t(rest);
}

// Static objects are never destroyed: the process ends through AH=4Ch.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;
void __cxa_pure_virtual() { raise_library_failure(); }
void abort() { raise_library_failure(); }

}  // extern "C"

// -- the C++ library's errors: with no exceptions, each raises a failure.

namespace std {
void __throw_bad_alloc() { raise_no_memory(); }
void __throw_bad_array_new_length() { raise_no_memory(); }
void __throw_length_error(const char*) { raise_no_memory(); }
void __throw_logic_error(const char*) { raise_library_failure(); }
void __throw_out_of_range(const char*) { raise_library_failure(); }
void __throw_out_of_range_fmt(const char*, ...) { raise_library_failure(); }
void __throw_invalid_argument(const char*) { raise_library_failure(); }
void __throw_bad_function_call() { raise_library_failure(); }
}  // namespace std
