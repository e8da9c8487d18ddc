// Service group A: numbers, conversions, strings, mathematics and raw memory.
// Each service starts from the result a (R7) and leaves it where it fails.
#include "simvm/services.h"

#include "platform/sleep_time.h"
#include "simvm/machine.h"
#include "simvm/parse_decimal.h"
#include "simvm/string_table.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace {

struct Args {
    uint32_t a, b, c, d;
};

using ServiceAHandler = uint32_t (*)(const Args&);

float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

bool SetText(int64_t n, const std::string& text) {
    return SetString(n, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
}

std::string Formatted(const char* format, auto value) {
    char text[64];
    int n = std::snprintf(text, sizeof text, format, value);
    if (n < 0) return {};
    if (size_t(n) < sizeof text) return std::string(text, size_t(n));
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, value);
    big.resize(size_t(n));
    return big;
}

std::string_view View(const StringRef& s) {
    return {reinterpret_cast<const char*>(s.Text), s.Length};
}

// 0: the float's value truncated toward zero. A value with no 32-bit integer
// (not a number, too large) gives 0x80000000, as the processor's conversion does.
uint32_t FloatToInteger(const Args& r) {
    float f = AsFloat(r.a);
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return 0x80000000u;
    return uint32_t(int32_t(f));
}

uint32_t IntegerToFloat(const Args& r) {
    return FloatBits(float(int32_t(r.a)));
}

uint32_t NewStringService(const Args&) {
    int32_t n = NewString();
    if (n < 0) {
        ReportServiceError(102);
        return 1;
    }
    return uint32_t(-n);
}

uint32_t TextToInteger(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (!s) {
        ReportServiceError(103);
        return r.a;
    }
    int32_t value;
    return ParseDecimal(s.Text, s.Length, value) ? uint32_t(value) : r.a;
}

uint32_t IntegerToText(const Args& r) {
    if (int32_t(r.b) < 0)
        SetText(-int64_t(int32_t(r.b)), Formatted("%d", int32_t(r.a)));
    else
        ReportServiceError(104);
    return r.a;
}

// 5 and 6: assign or append the text of b to dynamic string -a.
template <bool (*Store)(int64_t, const uint8_t*, uint32_t), int32_t Error>
uint32_t StoreStringService(const Args& r) {
    StringRef s = ResolveString(r.b);
    if (!(int32_t(r.a) < 0 && s && Store(-int64_t(int32_t(r.a)), s.Text, s.Length)))
        ReportServiceError(Error);
    return r.a;
}

uint32_t StringLength(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (!s) {
        ReportServiceError(107);
        return r.a;
    }
    return s.Length;
}

uint32_t FreeStringService(const Args& r) {
    if (!FreeString(-int64_t(int32_t(r.a)))) ReportServiceError(108);
    return r.a;
}

uint32_t CompareStrings(const Args& r) {
    StringRef s = ResolveString(r.a), t = ResolveString(r.b);
    if (!s || !t) return uint32_t(-1);
    int order = View(s).compare(View(t)); // unsigned bytes, as the C library compares
    return order < 0 ? uint32_t(-1) : order > 0 ? 1 : 0;
}

uint32_t NumberToText(const Args& r) {
    if (int32_t(r.b) < 0)
        SetText(-int64_t(int32_t(r.b)), Formatted("%f", double(int32_t(r.a))));
    else
        ReportServiceError(109);
    return r.a;
}

uint32_t TextToFloat(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (!s) {
        ReportServiceError(110);
        return r.a;
    }
    std::string text(View(s));
    char* end = nullptr;
    float f = std::strtof(text.c_str(), &end);
    return end == text.c_str() ? r.a : FloatBits(f);
}

uint32_t CharacterAt(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (!s || int32_t(r.b) < 0 || r.b > s.Length) return uint32_t(-1);
    // The terminating zero reads as 0, so loops that stop at it end; it is not
    // read, since a text cut off by the end of memory has none.
    if (r.b == s.Length) return 0;
    return uint32_t(int32_t(int8_t(s.Text[r.b])));
}

uint32_t SetCharacter(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (!s) return uint32_t(-1);
    if (int32_t(r.b) >= 0 && r.b < s.Length) s.Text[r.b] = uint8_t(r.c);
    return r.a;
}

uint32_t Constant65536(const Args&) {
    return 0x10000;
}
TickSource g_tickSource = tick_count_milliseconds;

uint32_t TickCount(const Args&) {
    return g_tickSource();
}

template <double (*Function)(double)>
uint32_t FloatFunction(const Args& r) {
    return FloatBits(float(Function(double(AsFloat(r.a)))));
}
double Sine(double x) {
    return std::sin(x);
}
double Cosine(double x) {
    return std::cos(x);
}
double Tangent(double x) {
    return std::tan(x);
}
double SquareRoot(double x) {
    return std::sqrt(x);
}

uint32_t AbsoluteInteger(const Args& r) {
    return int32_t(r.a) < 0 ? 0u - r.a : r.a;
}

uint32_t AbsoluteFloat(const Args& r) {
    float f = AsFloat(r.a);
    return f < 0.0f || std::isnan(f) ? r.a ^ 0x80000000u : r.a;
}

// 22: the data area starts at the text b names in machine memory. A reference to
// anything else (a dynamic string, nothing) leaves an empty area.
uint32_t SetDataArea(const Args& r) {
    StringRef s = ResolveString(r.b);
    Machine.Data = DataArea{};
    if (s && !s.Entry) {
        int64_t size = int64_t(Machine.MemorySize) - int64_t(r.b) - 1010;
        Machine.Data = DataArea{r.b, r.b, size > 0 ? int32_t(size) : 0};
    }
    return r.a;
}

uint32_t Peek(const Args& r) {
    return r.a < Machine.MemorySize ? Machine.Memory[r.a] : 0;
}

uint32_t Poke(const Args& r) {
    if (r.a < Machine.MemorySize) Machine.Memory[r.a] = uint8_t(r.b);
    return r.a;
}

uint32_t Zero(const Args&) {
    return 0;
}

uint32_t IntegerToTextInPlace(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (!s) return uint32_t(-1);
    std::string text = Formatted("%d", int32_t(r.c));
    StoreString(s, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
    return r.a;
}

uint32_t TextToIntegerSimple(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (!s) return uint32_t(-1);
    int32_t value = 0;
    ParseDecimal(s.Text, s.Length, value);
    return uint32_t(value);
}

uint32_t FirstCharacter(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (!s) return uint32_t(-1);
    return s.Length ? uint32_t(int32_t(int8_t(s.Text[0]))) : 0;
}

uint32_t CutString(const Args& r) {
    StringRef s = ResolveString(r.a);
    if (s && int32_t(r.b) >= 0 && r.b < s.Length) s.Text[r.b] = 0;
    return r.a;
}

// 36: s <- the last min(c, length of s) bytes, taken from t. The bounds come from
// s; bytes of t past its own end are not text, so the copy stops there.
uint32_t RightPart(const Args& r) {
    StringRef s = ResolveString(r.a), t = ResolveString(r.b);
    if (!s || !t || int32_t(r.c) < 0) return r.a;
    uint32_t n = r.c < s.Length ? r.c : s.Length;
    uint32_t from = s.Length - n;
    if (from > t.Length) from = t.Length;
    StoreString(s, t.Text + from, t.Length - from);
    return r.a;
}

// 37: s <- n bytes of t from byte c, n = d bounded by the length of s; the result
// is n. When t ends first, its text up to its end is all that is copied: the
// bytes behind its zero byte are not text.
uint32_t MiddlePart(const Args& r) {
    StringRef s = ResolveString(r.a), t = ResolveString(r.b);
    int32_t c = int32_t(r.c), d = int32_t(r.d);
    if (!s || !t || c < 0 || uint32_t(c) >= s.Length) return r.a;
    int64_t n = d;
    if (int64_t(c) + d > int64_t(s.Length)) n = int64_t(s.Length) - c;
    if (n < 0) n = 0;
    int64_t available = uint32_t(c) < t.Length ? int64_t(t.Length) - c : 0;
    int64_t copied = n < available ? n : available;
    StoreString(s, available ? t.Text + c : t.Text, uint32_t(copied));
    return uint32_t(n);
}

uint32_t Find(const Args& r) {
    StringRef s = ResolveString(r.a), t = ResolveString(r.b);
    int32_t c = int32_t(r.c);
    if (!s || !t || c < 0 || uint32_t(c) > s.Length) return 0;
    size_t at = View(s).find(View(t), size_t(c));
    return at == std::string_view::npos ? 0 : uint32_t(at);
}

uint32_t StringLengthSimple(const Args& r) {
    StringRef s = ResolveString(r.a);
    return s ? s.Length : uint32_t(-1);
}

constexpr ServiceAHandler AssignStringService = StoreStringService<SetString, 105>;
constexpr ServiceAHandler AppendStringService = StoreStringService<AppendString, 106>;
constexpr ServiceAHandler SineService = FloatFunction<Sine>;
constexpr ServiceAHandler CosineService = FloatFunction<Cosine>;
constexpr ServiceAHandler TangentService = FloatFunction<Tangent>;
constexpr ServiceAHandler SquareRootService = FloatFunction<SquareRoot>;

// Made from the service list; the numbers it leaves out stay empty.
constexpr std::array<ServiceAHandler, kServiceACount> MakeServicesA() {
    std::array<ServiceAHandler, kServiceACount> table{};
#define SIMVM_SERVICE_A(number, name, handler) table[number] = handler;
    ZQ_SERVICES_A(SIMVM_SERVICE_A)
#undef SIMVM_SERVICE_A
    return table;
}
constexpr std::array<ServiceAHandler, kServiceACount> kServicesA = MakeServicesA();

ServiceErrorObserver ErrorObserver = nullptr;

} // namespace

uint32_t ServiceA(uint32_t number) {
    Args r{Machine.R[7], Machine.R[6], Machine.R[5], Machine.R[4]};
    if (number >= kServiceACount || !kServicesA[number]) return r.a;
    // Memory refused inside a service gives 0, the value of a refused block.
    try {
        return kServicesA[number](r);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

ServiceErrorObserver SetServiceErrorObserver(ServiceErrorObserver observer) {
    return std::exchange(ErrorObserver, observer);
}

void ReportServiceError(int32_t code) {
    if (ErrorObserver) ErrorObserver(code);
}

TickSource SetTickSource(TickSource source) {
    TickSource previous = g_tickSource;
    g_tickSource = source ? source : tick_count_milliseconds;
    return previous;
}
