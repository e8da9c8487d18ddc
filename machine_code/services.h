// The device machine's services, written once: the number a service instruction
// names, the service's name and simvm's handler. simvm's two dispatch tables
// are made from these lists, and so is the include file of named constants for
// device assembly ("services.inc": SVA_<name> and SVB_<name>, see
// service_constants.h). Numbers missing from a list do nothing: a group-A
// service returns R7 unchanged, a group-B service returns at once.
#pragma once

#include <cstdint>
#include <iterator>

// Group A (sva): a 32-bit result stored in the instruction's first operand.
#define ZQ_SERVICES_A(X)                                                                           \
    X(0, FLOAT_TO_INTEGER, FloatToInteger)                                                         \
    X(1, INTEGER_TO_FLOAT, IntegerToFloat)                                                         \
    X(2, NEW_STRING, NewStringService)                                                             \
    X(3, TEXT_TO_INTEGER, TextToInteger)                                                           \
    X(4, INTEGER_TO_TEXT, IntegerToText)                                                           \
    X(5, ASSIGN_STRING, AssignStringService)                                                       \
    X(6, APPEND_STRING, AppendStringService)                                                       \
    X(7, STRING_LENGTH, StringLength)                                                              \
    X(8, FREE_STRING, FreeStringService)                                                           \
    X(9, COMPARE_STRINGS, CompareStrings)                                                          \
    X(10, NUMBER_TO_TEXT, NumberToText)                                                            \
    X(11, TEXT_TO_FLOAT, TextToFloat)                                                              \
    X(12, CHARACTER_AT, CharacterAt)                                                               \
    X(13, SET_CHARACTER, SetCharacter)                                                             \
    X(14, CONSTANT_65536, Constant65536)                                                           \
    X(15, TICK_COUNT, TickCount)                                                                   \
    X(16, SINE, SineService)                                                                       \
    X(17, COSINE, CosineService)                                                                   \
    X(18, TANGENT, TangentService)                                                                 \
    X(19, SQUARE_ROOT, SquareRootService)                                                          \
    X(20, ABSOLUTE_INTEGER, AbsoluteInteger)                                                       \
    X(21, ABSOLUTE_FLOAT, AbsoluteFloat)                                                           \
    X(22, SET_DATA_AREA, SetDataArea)                                                              \
    X(23, PEEK, Peek)                                                                              \
    X(24, POKE, Poke)                                                                              \
    X(25, ZERO, Zero)                                                                              \
    X(32, INTEGER_TO_TEXT_IN_PLACE, IntegerToTextInPlace)                                          \
    X(33, TEXT_TO_INTEGER_SIMPLE, TextToIntegerSimple)                                             \
    X(34, FIRST_CHARACTER, FirstCharacter)                                                         \
    X(35, CUT_STRING, CutString)                                                                   \
    X(36, RIGHT_PART, RightPart)                                                                   \
    X(37, MIDDLE_PART, MiddlePart)                                                                 \
    X(38, FIND, Find)                                                                              \
    X(39, STRING_LENGTH_SIMPLE, StringLengthSimple)

// Group B (svb): results in registers, strings, files or on the screen. 8 tells
// how a Quillo program ended (its end code and where), 9 is the message line,
// where a Quillo program's XPRINT goes, 28 waits for input at most so long.
#define ZQ_SERVICES_B(X)                                                                           \
    X(0, WRITE_INTEGER_LINE, WriteIntegerLine)                                                     \
    X(1, WRITE_STRING_LINE, WriteStringLine)                                                       \
    X(2, WRITE_STRING, WriteStringAlone)                                                           \
    X(3, WRITE_INTEGER, WriteInteger)                                                              \
    X(4, WRITE_CHARACTER, WriteCharacter)                                                          \
    X(5, WRITE_FLOAT, WriteFloat)                                                                  \
    X(8, PROGRAM_END, ServiceProgramEnd)                                                           \
    X(9, MESSAGE_LINE, WriteMessageLine)                                                           \
    X(10, READ_INTEGER, ServiceReadInteger)                                                        \
    X(11, READ_STRING, ServiceReadString)                                                          \
    X(12, READ_FLOAT, ServiceReadFloat)                                                            \
    X(13, DATA_INTEGER, ServiceDataInteger)                                                        \
    X(14, DATA_STRING, ServiceDataString)                                                          \
    X(15, DATA_FLOAT, ServiceDataInteger)                                                          \
    X(16, SET_SCREEN_SIZE, ServiceSetScreenSize)                                                   \
    X(17, SURFACE_CREATE, ServiceSurfaceCreate)                                                    \
    X(18, SURFACE_DESTROY, ServiceSurfaceDestroy)                                                  \
    X(19, LOAD_PICTURE, ServiceLoadPicture)                                                        \
    X(20, DRAW_PICTURE, ServiceDrawPicture)                                                        \
    X(21, SURFACE_TO_SCREEN, ServiceSurfaceToScreen)                                               \
    X(22, SURFACE_COPY, ServiceSurfaceCopy)                                                        \
    X(23, FILL_RECTANGLE, ServiceFillRectangle)                                                    \
    X(24, SET_PIXEL, ServiceSetPixel)                                                              \
    X(25, GET_PIXEL, ServiceGetPixel)                                                              \
    X(26, DELETE_PICTURE, ServiceDeletePicture)                                                    \
    X(27, PAUSE, Pause)                                                                            \
    X(28, WAIT_INPUT, ServiceWaitInput)                                                            \
    X(32, SEED_RANDOM, SeedRandom)                                                                 \
    X(33, NEXT_RANDOM, NextRandom)                                                                 \
    X(34, KEY_HELD, ServiceKeyHeld)                                                                \
    X(35, CONSOLE_CLEAR, ServiceConsoleClear)                                                      \
    X(36, CURSOR_BY_CELL, ServiceCursorByCell)                                                     \
    X(37, CONSOLE_COLOURS, ServiceConsoleColours)                                                  \
    X(38, CONSOLE_FONT, ServiceConsoleFont)                                                        \
    X(39, WAIT_KEY_OR_CLICK, ServiceWaitKeyOrClick)                                                \
    X(40, PICTURE_WIDTH, ServicePictureWidth)                                                      \
    X(41, PICTURE_HEIGHT, ServicePictureHeight)                                                    \
    X(42, CURSOR_BY_PIXEL, ServiceCursorByPixel)                                                   \
    X(43, RECTANGLE_COPY, ServiceRectangleCopy)                                                    \
    X(44, BACKGROUND_MODE, ServiceBackgroundMode)                                                  \
    X(45, NEXT_KEY_STRING, ServiceNextKeyString)                                                   \
    X(46, NEXT_KEY, ServiceNextKey)                                                                \
    X(48, FILE_OPEN, ServiceFileOpen)                                                              \
    X(49, FILE_CLOSE, ServiceFileClose)                                                            \
    X(50, FILE_READ, ServiceFileRead)                                                              \
    X(51, FILE_WRITE, ServiceFileWrite)                                                            \
    X(52, FILE_END, ServiceFileEnd)                                                                \
    X(53, FILE_LENGTH, ServiceFileLength)                                                          \
    X(54, FILE_POSITION, ServiceFilePosition)                                                      \
    X(55, FILE_SEEK, ServiceFileSeek)                                                              \
    X(64, SET_PEN, ServiceSetPen)                                                                  \
    X(65, PEN_VALUE, ServicePenValue)                                                              \
    X(66, MOVE_PEN, ServiceMovePen)                                                                \
    X(67, PEN_LINE, ServicePenLine)                                                                \
    X(68, PEN_RECTANGLE, ServicePenRectangle)                                                      \
    X(69, PEN_CIRCLE, ServicePenCircle)

// The numbers each dispatcher looks up; every number from these on does nothing.
constexpr uint32_t kServiceACount = 40;
// The B list's highest number is 69, and A's highest, 39, is one below its count of 40. A service
// added at or above its group's count makes a static_assert below fail at compile time, so the
// count must be raised with it.
constexpr uint32_t kServiceBCount = 72;

// Each A entry becomes an enumerator SVA_<name> = number, for example SVA_TICK_COUNT = 15. These
// are the same names services_include_text gives the `.equ` constants, so C++ and device assembly
// spell a service the same way.
enum ServiceNumberA : uint32_t {
// Only the number and the name are used; the handler argument is dropped. A #define inside the
// enum body works because the preprocessor runs before the enum is parsed. The #undef just after
// keeps the macro from reaching the B enum or any includer.
#define ZQ_SERVICE_A_ENUM(number, name, handler) SVA_##name = number,
    // The trailing backslashes make the list one macro line, so this expands to one run of
    // enumerators, and the comma after the last one is allowed. Numbers left out of the list, such
    // as 26 to 31, get no enumerator.
    ZQ_SERVICES_A(ZQ_SERVICE_A_ENUM)
#undef ZQ_SERVICE_A_ENUM
};
// Group B works the same way: SVB_<name> = number, for example SVB_SET_PIXEL = 24, the name the
// include file's header line uses in its svb example.
enum ServiceNumberB : uint32_t {
// Both enums are unscoped, so every SVA_ and SVB_ enumerator lands in the enclosing scope. The
// prefixes keep the two groups' names from colliding.
#define ZQ_SERVICE_B_ENUM(number, name, handler) SVB_##name = number,
    // The enumerators take their values from the list, so renumbering a service there changes the
    // enum and the include text together. A device program already assembled keeps the numbers it
    // was assembled with.
    ZQ_SERVICES_B(ZQ_SERVICE_B_ENUM)
#undef ZQ_SERVICE_B_ENUM
};

// Numbers rise down each list and stay below the dispatcher's count, so no two
// services share a number and no table entry is written twice.
constexpr bool service_numbers_rise(const uint32_t* numbers, uint32_t count, uint32_t limit) {
    // One pass checks both rules. Each number must be below the limit, and each after the first
    // must be strictly above the one before, which rules out duplicates. In A, 25 followed by 32
    // passes; a second 25 after 25 fails on <=, and an entry of 40 fails on >= 40.
    for (uint32_t i = 0; i < count; ++i)
        if (numbers[i] >= limit || (i > 0 && numbers[i] <= numbers[i - 1])) return false;
    // An empty list passes. Called inside static_assert, the function is evaluated at compile
    // time, so a false result stops the build.
    return true;
}
// These are the A numbers in list order, made by a macro that keeps only the first argument. The
// macro stays defined for the B array below and is undefined after it. Being inline constexpr,
// each array is one compile-time object even when the header is included by several source files.
inline constexpr uint32_t g_serviceNumbersA[] = {
#define ZQ_SERVICE_NUMBER(number, name, handler) number,
    ZQ_SERVICES_A(ZQ_SERVICE_NUMBER)};
// Group B gives 56 numbers here: 0 to 5, 8 to 28, 32 to 46, 48 to 55 and 64 to 69.
inline constexpr uint32_t g_serviceNumbersB[] = {ZQ_SERVICES_B(ZQ_SERVICE_NUMBER)};
#undef ZQ_SERVICE_NUMBER
// std::size yields 34 for group A (0 to 25 and 32 to 39), and each is checked against
// kServiceACount, 40.
static_assert(service_numbers_rise(g_serviceNumbersA, std::size(g_serviceNumbersA),
                                   kServiceACount));
// The 56 B numbers are checked against kServiceBCount, 72. A failure names no entry, so the list
// must be read to find the number that is out of order or too high.
static_assert(service_numbers_rise(g_serviceNumbersB, std::size(g_serviceNumbersB),
                                   kServiceBCount));
