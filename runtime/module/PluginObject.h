#pragma once
#include <memory>
#include <utility>

namespace runtime {

namespace detail {
class LoadedLibrary;
}

/// Owns an object that a module's class descriptor created: deletes it through its virtual
/// destructor, whose code lives in the module, and keeps the module loaded until then.
template <class T>
class PluginObject {
public:
  PluginObject(std::shared_ptr<detail::LoadedLibrary> library, T* object)
      : library(std::move(library)), object(object) {}

  T* Get() const { return object.get(); }
  T* operator->() const { return object.get(); }
  T& operator*() const { return *object; }

  /// Deletes the object now.
  void Reset() {
    object.reset();
    library.reset();
  }

private:
  // Declared first so that it is released after the object is deleted.
  std::shared_ptr<detail::LoadedLibrary> library;
  std::unique_ptr<T> object;
};

} // namespace runtime
