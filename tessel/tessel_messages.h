// The texts Tessel shows in its message boxes, UTF-8.
#pragma once

inline constexpr const char* MSG_NO_ROOM = "空间不足!";
inline constexpr const char* MSG_CREATE_FAILED = "\n创建失败!"; // after "文件 " and the path
inline constexpr const char* MSG_EXPORTED = "\n导出成功!";      // after "文件 " and the path
inline constexpr const char* MSG_FILE = "文件 ";
inline constexpr const char* MSG_TARGET_OPEN_FAILED = "打开目标机型库文件失败！";
inline constexpr const char* MSG_LIBRARY_OPEN_FAILED = "打开PC资源库文件失败！";
inline constexpr const char* MSG_NO_MEMORY = "内存不足！";
inline constexpr const char* MSG_BITMAP_FAILED = "创建HBITMAP对象失败!";
inline constexpr const char* MSG_CONVERTED = "转换成功！";
// Beyond the classic set: a library that is not one, and a file name the
// library's GB2312 names cannot hold.
inline constexpr const char* MSG_MALFORMED = "资源库文件已损坏:\n";
inline constexpr const char* MSG_NAME_NOT_GB2312 = "文件名无法用 GB2312 编码保存:\n";
// After "文件 " and the path: a directory, device, FIFO, or a link to one.
inline constexpr const char* MSG_NOT_PLAIN_FILE = "\n不是普通文件，不能写入!";
// After "文件 " and the path: a picture exported onto the library being edited.
inline constexpr const char* MSG_IS_THE_LIBRARY = "\n是正在编辑的资源库，不能被覆盖!";
