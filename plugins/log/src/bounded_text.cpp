#include "bounded_text.h"

#include <cstring>

namespace kq_log {

namespace {

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

BoundedText::BoundedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
  if (capacity_ > 0) buffer_[0] = '\0';
}

// Once something was cut, nothing after it is kept either.
bool BoundedText::Put(char c) {
  if (cut_ || size_ + 1 >= capacity_) {
    cut_ = true;
    return false;
  }
  buffer_[size_++] = c;
  buffer_[size_] = '\0';
  return true;
}

void BoundedText::Append(const char* text) {
  if (text == nullptr) return;
  for (; *text != '\0'; ++text) {
    if (!Put(*text)) return;
  }
}

void BoundedText::AppendLiteral(const char* text) {
  if (text == nullptr) return;
  for (; *text != '\0'; ++text) {
    if (*text == '%') {
      if (cut_ || size_ + 2 >= capacity_) {
        cut_ = true;
        return;
      }
      (void)Put('%');  // room for both checked above
    }
    if (!Put(*text)) return;
  }
}

void BoundedText::AppendLiteral(unsigned number) {
  char digits[16];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) {
    if (!Put(digits[--count])) return;
  }
}

void BoundedText::DropIncompleteConversion() {
  if (!cut_) return;
  size_ = CompleteFormatLength(buffer_, size_);
  buffer_[size_] = '\0';
}

// Walks the conversions of a printf format: %[argument$][flags][width][.precision][length]conversion.
size_t CompleteFormatLength(const char* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    const size_t start = i++;
    size_t digits_end = i;
    while (digits_end < length && IsDigit(text[digits_end])) ++digits_end;
    if (digits_end > i && digits_end < length && text[digits_end] == '$') i = digits_end + 1;
    while (i < length && IsOneOf(text[i], "-+ #0'")) ++i;
    if (i < length && text[i] == '*') {
      ++i;
    } else {
      while (i < length && IsDigit(text[i])) ++i;
    }
    if (i < length && text[i] == '.') {
      ++i;
      if (i < length && text[i] == '*') {
        ++i;
      } else {
        while (i < length && IsDigit(text[i])) ++i;
      }
    }
    while (i < length && IsOneOf(text[i], "hlLqjzt")) ++i;
    if (i >= length) return start;
    ++i;  // the conversion character; one printf does not know is left to printf
  }
  return length;
}

}  // namespace kq_log
