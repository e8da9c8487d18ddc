// File-dialog filters written the Windows way, "description|patterns|...|",
// patterns separated by ';', as Qt name filters.
#pragma once

#include <QString>
#include <QStringList>

// "ZQ程序(bas,txt)|*.bas;*.txt|所有文件|*.*|" gives "ZQ程序(bas,txt) (*.bas *.txt)"
// and "所有文件 (*)"; a description that already ends with its patterns in
// parentheses, as "(*.rlb)|*.rlb|", is kept as it is; one that ends with them
// written the Windows way, as "All Files (*.*)|*.*|", gets Qt's spelling of
// them, "All Files (*)".
QStringList name_filters_from_windows(const QString& windows_filter);
