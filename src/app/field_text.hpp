#pragma once

#include <string>

namespace veltrane {

// The text of one field of the window, as the handlers read and write it.
class FieldText {
 public:
  virtual ~FieldText() = default;
  virtual std::string Text() const = 0;
  // Not bound by the field's typing limit.
  virtual void SetProgramText(const std::string& text) = 0;
};

}  // namespace veltrane
