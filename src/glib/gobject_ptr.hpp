#pragma once

#include <glib-object.h>

#include <memory>

namespace veltrane {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Sole owner of one reference to a C GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of a new object, sinking a floating reference if it has one.
template <typename T>
GObjectPtr<T> AdoptNew(T* object) {
  if (g_object_is_floating(object)) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

}  // namespace veltrane
