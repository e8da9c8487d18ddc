/*
 * Expands the two service lists from services.h with line macros that stringize each name. They
 * append `.equ` lines in list order, group A before group B, after two lines of assembly comments.
 */
#include "machine_code/service_constants.h"

#include "machine_code/services.h"

std::string services_include_text() {
    std::string text =
        "; The device machine's service numbers, made from machine_code/services.h\n"
        "; when the suite is built: sva r7, #SVA_TICK_COUNT; svb #SVB_SET_PIXEL, #0.\n";
#define ZQ_SERVICE_A_LINE(number, name, handler)                                                   \
    text += ".equ SVA_" #name ", " + std::to_string(number) + "\n";
#define ZQ_SERVICE_B_LINE(number, name, handler)                                                   \
    text += ".equ SVB_" #name ", " + std::to_string(number) + "\n";
    ZQ_SERVICES_A(ZQ_SERVICE_A_LINE)
    ZQ_SERVICES_B(ZQ_SERVICE_B_LINE)
#undef ZQ_SERVICE_A_LINE
#undef ZQ_SERVICE_B_LINE
    return text;
}
