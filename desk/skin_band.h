#pragma once

#include <QObject>
#include <QPoint>

class QLabel;
class QPushButton;
class QString;
class QWidget;

namespace ledgerleaf {

class WindowDragger;

// The skin picture that fills the closed desk, with the controls drawn on its top and bottom
// bands: the title, the help, lock, unlock and collapse pictures, the close button and the
// database status line. The two pages lie on the skin. Of the lock and unlock pictures at most
// one shows.
class SkinBand : public QObject {
    Q_OBJECT
  public:
    // Creates the skin `width` by `height` pixels at the window's top left corner.
    SkinBand(QWidget& window, int width, int height);

    // The skin itself, on which the pages are placed.
    QWidget& surface() const;
    // Shows the lock picture for a protected diary, the open lock otherwise.
    void showProtection(bool locked);
    void showDatabaseStatus(const QString& text);
    // Presses on the skin and its pictures move the window; the other controls keep theirs.
    void attachMouse(WindowDragger& dragger);

  signals:
    void closeRequested();
    // Double-clicks on the pictures and on the status line.
    void helpRequested();
    void protectRequested();
    void changePasswordRequested();
    void collapseRequested();
    void clearRequested();
    // A right-click on the skin, at a global position.
    void menuRequested(QPoint globalPos);

  private:
    QLabel* skin_;
    QLabel* title_;
    QLabel* helpButton_;
    QLabel* lockedIcon_;
    QLabel* unlockedIcon_;
    QLabel* collapseButton_;
    QPushButton* closeButton_;
    QLabel* databaseStatus_;
};

}  // namespace ledgerleaf
