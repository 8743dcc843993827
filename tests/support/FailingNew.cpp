// SPDX-License-Identifier: GPL-2.0-or-later
// A machine short of memory, for the tests: loaded with LD_PRELOAD into the game or the runner,
// this operator new throws std::bad_alloc for every request larger than TAMBLIX_FAIL_NEW_ABOVE
// bytes (the first picture or canvas, with a limit of a few hundred kilobytes), so an exception
// that is not one of the game's own failures reaches the program's entry point.
#include <cstdlib>
#include <new>

namespace {

std::size_t Limit() {
  static const std::size_t limit = [] {
    const char* text = std::getenv("TAMBLIX_FAIL_NEW_ABOVE");
    return text != nullptr ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : ~std::size_t{0};
  }();
  return limit;
}

void* Allocate(std::size_t size) {
  if (size > Limit()) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
