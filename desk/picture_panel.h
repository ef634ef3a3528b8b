#pragma once

#include <QObject>

class QByteArray;
class QLabel;
class QRegion;
class QString;
class QWidget;

namespace ledgerleaf {

class FileDropTarget;
class PictureBox;
class WindowDragger;

// The strip right of the book: the picture box with its delete "×" and its hint. The window's
// width is the panel's only switch: `kClosedWidth` folds it away, `kOpenWidth` shows it. The
// delete "×" and the hint never show together.
class PicturePanel : public QObject {
    Q_OBJECT
  public:
    static constexpr int kClosedWidth = 940;
    static constexpr int kOpenWidth = 1240;

    // `outline` is the whole shape of the window, `height` pixels high; the panel cuts the
    // shape to the width it sets.
    PicturePanel(QWidget& window, int height, const QRegion& outline);

    void setWidth(int width);
    void open() { setWidth(kOpenWidth); }
    void close() { setWidth(kClosedWidth); }
    bool isOpen() const;
    // The window's width now.
    int width() const;

    bool hasPicture() const;
    QByteArray pictureBytes() const;
    void showPicture(const QByteArray& bytes);
    void clearPicture();
    // Shows the delete "×" and hides the hint, or the reverse.
    void showDeleteButton(bool shown);
    // Shows the delete "×" when the box holds a picture, the hint otherwise.
    void matchDeleteButtonToPicture();

    // Lets the picture box take dropped files; false when the system refused.
    bool acceptDrops();
    // Presses on the picture box move the window; the labels on it keep theirs.
    void attachMouse(WindowDragger& dragger);

  signals:
    // A drop on the picture box: the dropped path (or several, each followed by a line break).
    void fileDropped(const QString& pathText);
    // A left-button press on the delete "×".
    void deleteRequested();

  private:
    QWidget& window_;
    int height_;
    const QRegion& outline_;
    PictureBox* pictureBox_;
    QLabel* deleteButton_;
    QLabel* hint_;
    FileDropTarget* drop_;
};

}  // namespace ledgerleaf
