// CSplitDlg, "分割设置": the tile width and height of one picture, each an
// integer of 0 (not split) or more; OK refuses text that is not one.
#pragma once

#include <QDialog>

class QLineEdit;

constexpr int IDC_TILE_WIDTH = 1005;
constexpr int IDC_TILE_HEIGHT = 1006;

class CSplitDlg : public QDialog {
public:
    CSplitDlg(int tile_width, int tile_height, QWidget* parent = nullptr);

    int tile_width() const { return m_tileWidth; }
    int tile_height() const { return m_tileHeight; }
    QLineEdit* edit(int id) const;
    void accept() override;

private:
    QLineEdit* m_widthEdit = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    int m_tileWidth;
    int m_tileHeight;
};
