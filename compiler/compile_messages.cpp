#include "compiler/compile_messages.h"

#include <string>

#include "platform/show_message.h"

uint16_t g_errorCode = 0;

const char* const g_compileMessages[COMPILE_MESSAGE_COUNT] = {
    "解析错误",
    "数组定义维数太多",
    "常量定义出错",
    "on语句选择label过多",
    "gosub语句出错",
    "input语句出错",
    "常量不能被写入",
    "函数中data了太多常量",
    "data语句出错",
    "read对象不能被赋值",
    "print太多对象",
    "print语句出错",
    "next后面对象于for语句不匹配",
    "next前面缺少for语句",
    "exit for前面缺少for语句",
    "判断语句结果应该是数字",
    "for语句出错",
    "on语句出错",
    "找不到gosub后的label",
    "分割符必须是逗号",
    "do语句出错",
    "exit do前缺少do语句",
    "do loop结构出错",
    "exit if前没有if",
    "select结构出错",
    "case条件解析错误",
    "select变量不存在",
    "while结构出错",
    "if结构出错",
    "定义变量名非法",
    "定义了重复的变量",
    "数组定义出错",
    "定义了重复的数组",
    "数组维数不能为0",
    "函数错误",
    "内存分配失败",
    "函数名非法",
    "函数名于库函数同名",
    "定义了重复的函数",
    "嵌套定义了函数",
    "函数定义与声明不一致",
    "该函数已经被声明",
    "函数声明出错",
    "函数定义了太多参数",
    "循环等嵌套语句太多",
    "函数声明个数过多",
    "定义了太多常量",
    "不能代开basic源文件",
    "请选择存储中间代码路径",
    "函数初始化出错",
    "源文件中缺少end语句",
    "源程序中有对象不匹配",
    "使用的函数没有定义",
    "中间代码太大",
    "read/data不匹配",
    "数组常量越界!",
    "定义了太多函数和sub",
    "定义了太多全局变量",
    "定义了太多全局数组",
    "定义了太多label!",
    "定义了太多局部变量或数组",
    "应该执行一个不返回值的对象",
    "编译错误,basic程序使用太多内存",
    "编译成功!",
    "常量定义太大",
    "图片过大",
};

void report_message(int message, int line) {
    if (message < 0 || message >= COMPILE_MESSAGE_COUNT) message = 0;
    if (line == 0) {
        show_message(g_compileMessages[message]);
        return;
    }
    show_message("第" + std::to_string(line) + "行:" + g_compileMessages[message]);
}
