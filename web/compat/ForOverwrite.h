// libc++ 14 (emscripten's) lacks C++20's std::make_unique_for_overwrite; included before every
// source of the web build. The arrays it gives are default-initialised, as the standard's are.
#pragma once
#ifdef __cplusplus
#include <memory>
#include <type_traits>
#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
template <class T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite() { return unique_ptr<T>(new T); }
}  // namespace std
#endif
#endif
