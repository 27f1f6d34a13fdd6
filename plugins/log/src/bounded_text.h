// Builds a terminated text in a caller-owned fixed buffer, cutting what does not fit.
// Used to assemble printf formats on the stack without allocating.
#pragma once

#include <cstddef>

namespace kq_log {

class BoundedText {
 public:
  // `capacity` counts the terminator: at most capacity - 1 characters are kept.
  BoundedText(char* buffer, size_t capacity);

  // Appends the text as it stands (a null text appends nothing).
  void Append(const char* text);
  // Appends the text so that a printf format prints it literally: "%" becomes "%%".
  // A doubled percent sign is never cut in half.
  void AppendLiteral(const char* text);
  void AppendLiteral(unsigned number);

  // True once anything had to be cut.
  bool cut() const { return cut_; }
  size_t size() const { return size_; }
  const char* c_str() const { return buffer_; }

  // After a cut, drops a conversion that the cut left incomplete at the end, so the
  // format never ends in a half conversion such as "%" or "%-0".
  void DropIncompleteConversion();

 private:
  [[nodiscard]] bool Put(char c);

  char* buffer_;
  size_t capacity_;
  size_t size_ = 0;
  bool cut_ = false;
};

// Length of the text from `text` that holds no incomplete printf conversion at its end.
size_t CompleteFormatLength(const char* text, size_t length);

}  // namespace kq_log
