/*
 * Checking handlers that sit in front of the plain ones for learners' runs. Each one decodes its
 * operands from a private copy of the cursor and tests the outcome against -32768..32767 or an
 * array's extents. A failed test records a sentence and calls run_fault(STATUS_STRICT). Every
 * handler then calls the plain handler with the untouched ip, which decodes the instruction again
 * and returns where it ends. set_strict_checks fills the flag and the site map before a run, and
 * the strict loop clears the fault text when it starts.
 */
#include "interp/strict_checks.h"

#include <string>

#include "interp/hot_handlers.h"

namespace {
bool g_strictOn = false;
StrictSites g_sites;
std::string g_faultText;

constexpr int32_t LOWEST = -32768;
constexpr int32_t HIGHEST = 32767;

bool fits(int32_t value) {
    return value >= LOWEST && value <= HIGHEST;
}

// Only the first fault of a run is kept: once the status is no longer running, a later text is
// dropped and the earlier status stays.
void fail(std::string text) {
    if (g_status != STATUS_RUNNING) return;
    g_faultText = std::move(text);
    run_fault(STATUS_STRICT);
}

void overflow(int32_t l, const char* op, int32_t r, int32_t result) {
    fail("算术溢出：" + std::to_string(l) + " " + op + " " + std::to_string(r) + " = " +
         std::to_string(result) + "，超出了 -32768 到 32767 的范围");
}

// The site of the instruction whose operands start at ip.
const StrictSite* site_of(const uint8_t* ip) {
    // ip points just past the opcode byte, so ip - 1 - g_image is the opcode's offset, which is
    // the key the sites use.
    auto found = g_sites.find(uint32_t(ip - 1 - g_image));
    return found == g_sites.end() ? nullptr : &found->second;
}

// R, L: the operands of a binary operator, read ahead of its handler.
struct Pair {
    int32_t r, l;
};
// ip is passed by value, so the caller's cursor stays put for the plain handler.
Pair peek_pair(const uint8_t* ip) {
    int32_t r = read_num(ip);
    int32_t l = read_num(ip);
    return {r, l};
}
} // namespace

void set_strict_checks(bool on, StrictSites sites) {
    g_strictOn = on;
    g_sites = std::move(sites);
}

bool strict_checks_on() {
    return g_strictOn;
}

const std::string& strict_fault_text() {
    return g_faultText;
}

void clear_strict_fault() {
    g_faultText.clear();
}

const uint8_t* strict_add(const uint8_t* ip) {
    const uint8_t* p = ip;
    // Only a numeric addition is checked; a string + goes straight to the plain handler and its
    // own length test.
    if (read_word(p) == MARK_NUMBER) {
        Pair x = peek_pair(p);
        // The sum is formed in int32_t, so it cannot wrap: 30000 + 5000 gives 35000, which fails.
        if (!fits(x.l + x.r)) overflow(x.l, "+", x.r, x.l + x.r);
    }
    return op_add(ip);
}

const uint8_t* strict_sub(const uint8_t* ip) {
    Pair x = peek_pair(ip);
    if (!fits(x.l - x.r)) overflow(x.l, "-", x.r, x.l - x.r);
    return op_sub(ip);
}

const uint8_t* strict_mul(const uint8_t* ip) {
    Pair x = peek_pair(ip);
    if (!fits(x.l * x.r)) overflow(x.l, "*", x.r, x.l * x.r);
    return op_mul(ip);
}

// Only -32768 divided by -1 leaves the range.
const uint8_t* strict_div(const uint8_t* ip) {
    Pair x = peek_pair(ip);
    // Only -32768 / -1 can overflow here; the reported result is -x.l, which is 32768.
    if (x.r == -1 && x.l == LOWEST) overflow(x.l, "/", x.r, -x.l);
    return op_div(ip);
}

const uint8_t* strict_idiv(const uint8_t* ip) {
    Pair x = peek_pair(ip);
    if (x.r == -1 && x.l == LOWEST) overflow(x.l, "\\", x.r, -x.l);
    return op_idiv(ip);
}

// The literal -32768 is written as the negation of 32768, whose immediate
// already reads as -32768; only a computed value can leave the range.
const uint8_t* strict_neg(const uint8_t* ip) {
    const uint8_t* p = ip;
    bool literal = get_le16(p) == MARK_IMMEDIATE;
    int32_t x = read_num(p);
    // A variable that holds -32768 fails when negated, while the literal form passes.
    if (x == LOWEST && !literal)
        fail("算术溢出：-(" + std::to_string(x) + ") = 32768，超出了 -32768 到 32767 的范围");
    return op_neg(ip);
}

const uint8_t* strict_inc(const uint8_t* ip) {
    const uint8_t* p = ip;
    int32_t x = get_num(read_addr(p));
    if (x == HIGHEST) overflow(x, "+", 1, x + 1);
    return op_inc(ip);
}

const uint8_t* strict_dec(const uint8_t* ip) {
    const uint8_t* p = ip;
    int32_t x = get_num(read_addr(p));
    if (x == LOWEST) overflow(x, "-", 1, x - 1);
    return op_dec(ip);
}

// NEXT adds the step to the counter; past the range the counter would wrap and
// the loop never end.
const uint8_t* strict_addto(const uint8_t* ip) {
    const uint8_t* p = ip;
    int32_t step = read_num(p);
    int32_t counter = get_num(read_addr(p));
    // Computed in int32_t: counter 32760 with step 10 gives 32770, which is above 32767.
    int32_t next = counter + step;
    if (!fits(next)) {
        const StrictSite* site = site_of(ip);
        std::string name = site ? site->name + " " : std::string();
        fail("FOR 循环变量 " + name + "的值 " + std::to_string(counter) + " 加上步长 " +
             std::to_string(step) + " 得 " + std::to_string(next) + "，超出了 " +
             (next > HIGHEST ? "32767" : "-32768") + "，循环不会结束");
    }
    return op_addto(ip);
}

// Form, index operand, [extent2, second index], [base]: the form's layout as
// op_index reads it.
const uint8_t* strict_index(const uint8_t* ip) {
    // With no site, or with extent1 0 as for a NEXT site, the index is left unchecked.
    const StrictSite* site = site_of(ip);
    if (site && site->extent1) {
        const uint8_t* p = ip;
        uint8_t form = read_byte(p);
        int32_t first = get_num(read_addr(p));
        // Only the even forms 2, 4, 6 and 8 carry a second index; form 3 has one.
        bool two = form >= 1 && form <= 8 && form % 2 == 0;
        int32_t second = 0;
        if (two) {
            // The extent2 word is skipped; the second index is read as a value, while the first
            // was read through an address.
            read_word(p);
            second = read_num(p);
        }
        // Valid indices run from 0 to extent1 - 1, so index 10 of an array with extent1 10 fails.
        bool outside = first < 0 || first >= site->extent1;
        if (two) outside = outside || second < 0 || second >= site->extent2;
        if (outside && two) {
            fail("数组 " + site->name + " 的下标 (" + std::to_string(first) + ", " +
                 std::to_string(second) + ") 超出了范围 (0 到 " +
                 std::to_string(site->extent1 - 1) + ", 0 到 " + std::to_string(site->extent2 - 1) +
                 ")");
        } else if (outside) {
            fail("数组 " + site->name + " 的下标 " + std::to_string(first) + " 超出了范围 0 到 " +
                 std::to_string(site->extent1 - 1));
        }
    }
    return op_index(ip);
}
