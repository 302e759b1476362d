// Formatted output with the library's extensions: "," grouping, a second
// "." giving a maximum field width, the best-fit real conversion r/R and the
// texts ERR, NA and NAN for the special reals. Output is always bounded by
// the buffer size the caller passes.
#include "cgi/utility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reals carry at most this many significant digits; the digits beyond it
// are zeros.
constexpr int kMaxDigits = 14;
// The best-fit width when the format gives neither a maximum nor a width:
// room for every significant digit and a sign.
constexpr int kDefaultFitWidth = kMaxDigits + 1;

struct Sink {
  char* out;
  size_t room;  // bytes left before the terminating zero
  int written = 0;
  void Put(char c) {
    if (room == 0) return;
    out[written++] = c;
    --room;
  }
  void Put(const std::string& s) {
    for (char c : s) Put(c);
  }
};

// One conversion of a format text: its flags, widths, size and letter.
struct FieldFormat {
  bool space = false, alt = false, plus = false, group = false, left = false, zero = false;
  int width = -1, precision = -1, maxWidth = -1;
  bool isLong = false, isNear = false;
  char conversion = 0;
};

std::string Printed(const char* format, int precision, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, precision, v);
  return buf;
}

// The decimal exponent of v once rounded to the digits kept.
int DecimalExponent(double magnitude, int digits) {
  if (magnitude == 0) return 0;
  std::string e = Printed("%.*e", digits - 1, magnitude);
  return std::atoi(e.c_str() + e.find('e') + 1);
}

// The significant digits of v rounded to kMaxDigits, without the point.
std::string KeptDigits(double magnitude, int* exponent) {
  std::string e = Printed("%.*e", kMaxDigits - 1, magnitude);
  *exponent = std::atoi(e.c_str() + e.find('e') + 1);
  std::string digits;
  for (size_t i = 0; i < e.find('e'); ++i)
    if (e[i] != '.') digits.push_back(e[i]);
  return digits;
}

std::string Exponential(double magnitude, int precision, bool upper, bool alt) {
  std::string s;
  if (precision + 1 <= kMaxDigits) {
    s = Printed(alt ? "%#.*e" : "%.*e", precision, magnitude);
  } else {
    int exponent = 0;
    std::string digits = KeptDigits(magnitude, &exponent);
    s = digits.substr(0, 1) + "." + digits.substr(1) + std::string(precision - (kMaxDigits - 1), '0');
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s += tail;
  }
  if (upper)
    for (char& c : s)
      if (c == 'e') c = 'E';
  return s;
}

std::string Fixed(double magnitude, int precision, bool alt) {
  int exponent = DecimalExponent(magnitude, kMaxDigits);
  if (exponent + 1 + precision <= kMaxDigits) return Printed(alt ? "%#.*f" : "%.*f", precision, magnitude);
  std::string digits = KeptDigits(magnitude, &exponent);
  std::string whole, fraction;
  if (exponent >= 0) {
    size_t wholeDigits = static_cast<size_t>(exponent) + 1;
    whole = wholeDigits >= digits.size() ? digits + std::string(wholeDigits - digits.size(), '0')
                                         : digits.substr(0, wholeDigits);
    fraction = wholeDigits >= digits.size() ? "" : digits.substr(wholeDigits);
  } else {
    whole = "0";
    fraction = std::string(-exponent - 1, '0') + digits;
  }
  fraction.resize(precision, '0');
  return precision > 0 || alt ? whole + "." + fraction : whole;
}

// Drops the zeros that end a fraction, and its point when nothing is left;
// an exponent stays.
std::string WithoutTrailingZeros(const std::string& s) {
  size_t point = s.find('.');
  if (point == std::string::npos) return s;
  size_t exp = s.find_first_of("eE");
  std::string mantissa = s.substr(0, exp), tail = exp == std::string::npos ? "" : s.substr(exp);
  while (mantissa.back() == '0') mantissa.pop_back();
  if (mantissa.back() == '.') mantissa.pop_back();
  return mantissa + tail;
}

std::string General(double magnitude, int precision, bool upper, bool alt) {
  int p = precision == 0 ? 1 : precision;
  int exponent = DecimalExponent(magnitude, p < kMaxDigits ? p : kMaxDigits);
  std::string s = exponent >= -4 && exponent < p ? Fixed(magnitude, p - 1 - exponent, alt)
                                                 : Exponential(magnitude, p - 1, upper, alt);
  return alt ? s : WithoutTrailingZeros(s);
}

// The best fit of the magnitude in `room` characters; empty when not even
// the shortest exponential form fits.
std::string BestFit(double magnitude, int room, bool upper, bool alt) {
  auto finish = [&](const std::string& s) { return alt ? s : WithoutTrailingZeros(s); };
  if (room <= 0) return {};
  if (magnitude == 0) return finish(Fixed(0, room >= 3 ? room - 2 : 0, alt));
  int exponent = DecimalExponent(magnitude, kMaxDigits);
  if (exponent >= 0 && exponent + 1 <= room) {
    int wholeDigits = exponent + 1;
    int fraction = std::max(0, std::min(room - wholeDigits - 1, kMaxDigits - wholeDigits));
    for (; fraction >= 0; --fraction) {
      std::string s = Fixed(magnitude, fraction, false);
      if (static_cast<int>(s.size()) <= room) return finish(s);
    }
  } else if (exponent < 0 && 2 + (-exponent - 1) + 1 <= room) {
    int fraction = std::min(room - 2, (-exponent - 1) + kMaxDigits);
    return finish(Fixed(magnitude, fraction, false));
  }
  // The exponential form: "d.ddde+XX", down to "de+XX" without a fraction.
  int widest = room - 2 - (std::abs(exponent) >= 100 ? 5 : 4);
  for (int precision = std::max(0, std::min(widest, kMaxDigits - 1)); precision >= 0; --precision) {
    std::string s = Exponential(magnitude, precision, upper, false);
    if (static_cast<int>(s.size()) <= room) return finish(s);
  }
  return {};
}

std::string Grouped(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Groups the whole-number digits at the front of a fixed-notation text.
std::string GroupedWhole(const std::string& s) {
  size_t end = s.find_first_not_of("0123456789");
  if (end == std::string::npos) end = s.size();
  return Grouped(s.substr(0, end)) + s.substr(end);
}

// Lays the sign, prefix and digits out in the field: padded to the width
// (capped by the maximum), zeros after the sign when asked; a number longer
// than the maximum width fills it with '*' instead of showing wrong digits.
void EmitNumber(Sink* sink, const FieldFormat& field, const std::string& sign, const std::string& digits, bool zeroPad,
                bool capped) {
  int width = field.width;
  if (field.maxWidth >= 0 && width > field.maxWidth) width = field.maxWidth;
  int length = static_cast<int>(sign.size() + digits.size());
  if (capped && field.maxWidth >= 0 && length > field.maxWidth) {
    sink->Put(std::string(field.maxWidth, '*'));
    return;
  }
  int pad = width > length ? width - length : 0;
  if (field.left) {
    sink->Put(sign + digits + std::string(pad, ' '));
  } else if (zeroPad) {
    sink->Put(sign + std::string(pad, '0') + digits);
  } else {
    sink->Put(std::string(pad, ' ') + sign + digits);
  }
}

std::string SignOf(bool negative, const FieldFormat& field) {
  if (negative) return "-";
  if (field.plus) return "+";
  if (field.space) return " ";
  return "";
}

void EmitInteger(Sink* sink, const FieldFormat& field, va_list& args) {
  bool isSigned = field.conversion == 'd' || field.conversion == 'i';
  uint32_t magnitude;
  bool negative = false;
  if (isSigned) {
    int32_t v = field.isLong ? va_arg(args, int32_t) : static_cast<int16_t>(va_arg(args, int));
    negative = v < 0;
    magnitude = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  } else {
    magnitude = field.isLong ? va_arg(args, uint32_t) : static_cast<uint16_t>(va_arg(args, unsigned));
  }
  char buf[40];
  const char* form = field.conversion == 'o'   ? "%o"
                     : field.conversion == 'x' ? "%x"
                     : field.conversion == 'X' ? "%X"
                                              : "%u";
  std::snprintf(buf, sizeof buf, form, static_cast<unsigned>(magnitude));
  std::string digits = buf;
  if (field.precision >= 0) {
    if (field.precision == 0 && magnitude == 0) digits.clear();
    if (static_cast<int>(digits.size()) < field.precision) digits.insert(0, field.precision - digits.size(), '0');
  }
  std::string prefix;
  if (field.alt && field.conversion == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
  if (field.alt && (field.conversion == 'x' || field.conversion == 'X') && magnitude != 0)
    prefix = field.conversion == 'x' ? "0x" : "0X";
  if (field.group && field.conversion != 'o' && field.conversion != 'x' && field.conversion != 'X')
    digits = Grouped(digits);
  std::string sign = isSigned ? SignOf(negative, field) : "";
  EmitNumber(sink, field, sign + prefix, digits, field.zero && !field.left && field.precision < 0, false);
}

void EmitReal(Sink* sink, const FieldFormat& field, double v) {
  const char* special = IsErrValue(v) ? "ERR" : IsNaValue(v) ? "NA" : std::isnan(v) ? "NAN" : nullptr;
  if (special) return EmitNumber(sink, field, "", special, false, true);
  bool negative = std::signbit(v);
  double magnitude = std::fabs(v);
  std::string sign = SignOf(negative, field);
  int precision = field.precision >= 0 ? field.precision : 6;
  bool upper = field.conversion == 'E' || field.conversion == 'G' || field.conversion == 'R';
  std::string digits;
  switch (field.conversion) {
    case 'e':
    case 'E': digits = Exponential(magnitude, precision, upper, field.alt); break;
    case 'f':
      digits = Fixed(magnitude, precision, field.alt);
      if (field.group) digits = GroupedWhole(digits);
      break;
    case 'g':
    case 'G': digits = General(magnitude, precision, upper, field.alt); break;
    default: {  // r, R
      int room = field.maxWidth >= 0 ? field.maxWidth : field.width >= 0 ? field.width : kDefaultFitWidth;
      room -= static_cast<int>(sign.size());
      digits = BestFit(magnitude, room, upper, field.alt);
      if (digits.empty()) {
        int stars = room + static_cast<int>(sign.size());
        return EmitNumber(sink, field, "", std::string(stars > 0 ? stars : 0, '*'), false, false);
      }
    }
  }
  EmitNumber(sink, field, sign, digits, field.zero && !field.left, true);
}

void EmitString(Sink* sink, const FieldFormat& field, const char* s) {
  std::string text = s ? s : "";
  if (field.precision >= 0 && static_cast<int>(text.size()) > field.precision) text.resize(field.precision);
  if (field.maxWidth >= 0 && static_cast<int>(text.size()) > field.maxWidth) text.resize(field.maxWidth);
  EmitNumber(sink, field, "", text, false, false);
}

void EmitPointer(Sink* sink, const FieldFormat& field, const void* p) {
  auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
  char buf[16];
  if (field.isNear)
    std::snprintf(buf, sizeof buf, "%04X", address & 0xFFFF);
  else
    std::snprintf(buf, sizeof buf, "%04X:%04X", address >> 16, address & 0xFFFF);
  EmitNumber(sink, field, "", buf, false, false);
}

// A count, or '*' taking it from the arguments; false when neither is there.
bool ReadCount(const char** f, va_list& args, int* n) {
  if (**f == '*') {
    ++*f;
    *n = va_arg(args, int);
    return true;
  }
  if (**f < '0' || **f > '9') return false;
  *n = 0;
  for (; **f >= '0' && **f <= '9'; ++*f)
    if (*n < 100000) *n = *n * 10 + (**f - '0');
  return true;
}

// Widths and precisions are 16-bit counts; a larger one from the arguments
// is held there rather than building a field of gigabytes.
int Bounded(int n) {
  long long m = n < 0 ? -static_cast<long long>(n) : n;
  return static_cast<int>(m > 65535 ? 65535 : m);
}

// Reads one conversion after its '%'; false when its letter is not one.
bool ReadSpec(const char** f, va_list& args, FieldFormat* field) {
  for (;; ++*f) {
    char c = **f;
    if (c == ' ') field->space = true;
    else if (c == '#') field->alt = true;
    else if (c == '+') field->plus = true;
    else if (c == ',') field->group = true;
    else if (c == '-') field->left = true;
    else break;
  }
  if (**f == '0') field->zero = true;
  int n = 0;
  if (ReadCount(f, args, &n)) {
    // A negative width from the arguments left-justifies, as in C.
    if (n < 0) field->left = true;
    field->width = Bounded(n);
  }
  if (**f == '.') {
    ++*f;
    if (ReadCount(f, args, &n)) field->precision = n < 0 ? -1 : Bounded(n);
    else if (**f != '.') field->precision = 0;  // "." alone: no digits after the point
    if (**f == '.') {
      ++*f;
      if (ReadCount(f, args, &n) && n >= 0) field->maxWidth = Bounded(n);
    }
  }
  for (;; ++*f) {
    char c = **f;
    if (c == 'l') field->isLong = true;
    else if (c == 'N') field->isNear = true;
    else if (c == 'F') field->isNear = false;
    else if (c != 'h') break;
  }
  field->conversion = **f;
  return field->conversion && std::strchr("diuoxXcsnpeEfgGrR", field->conversion);
}

}  // namespace

int FormatTextV(char* out, size_t size, const char* format, va_list args) {
  if (!out || size == 0) return 0;
  Sink sink{out, size - 1};
  va_list ap;
  va_copy(ap, args);
  for (const char* f = format ? format : ""; *f;) {
    if (*f != '%') {
      sink.Put(*f++);
      continue;
    }
    const char* after = ++f;
    if (*f == '%') {
      sink.Put('%');
      ++f;
      continue;
    }
    FieldFormat field;
    if (!ReadSpec(&f, ap, &field)) {
      // An unknown conversion: the '%' goes, what followed it is text.
      f = after;
      continue;
    }
    ++f;
    switch (field.conversion) {
      case 'c': EmitNumber(&sink, field, "", std::string(1, static_cast<char>(va_arg(ap, int))), false, false); break;
      case 's': EmitString(&sink, field, va_arg(ap, const char*)); break;
      case 'p': EmitPointer(&sink, field, va_arg(ap, const void*)); break;
      case 'n':
        if (field.isLong) {
          if (auto* p = va_arg(ap, int32_t*)) *p = sink.written;
        } else if (auto* p = va_arg(ap, int16_t*)) {
          *p = static_cast<int16_t>(sink.written);
        }
        break;
      case 'e': case 'E': case 'f': case 'g': case 'G': case 'r': case 'R':
        EmitReal(&sink, field, va_arg(ap, double));
        break;
      default: EmitInteger(&sink, field, ap);
    }
  }
  va_end(ap);
  out[sink.written] = 0;
  return sink.written;
}

int FormatText(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatTextV(out, size, format, args);
  va_end(args);
  return n;
}

int FormatTextExport(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatTextV(out, kCgiFormatMax, format, args);
  va_end(args);
  return n;
}
