/*
 * Shows picture bytes in a framed box. showPicture hands the bytes to decodePicture and keeps a
 * single-frame result in still_; a GIF with more than one frame instead plays through a QMovie
 * that reads a heap QBuffer holding the same bytes. Either way bytes_ keeps the input, and
 * paintEvent draws whichever of movie_ or still_ exists into pictureRect. stopMovie runs before
 * each new picture and in the destructor, so a movie and its buffer are released along with the
 * picture they play.
 */
#include "platform/widgets/picture_box.h"

#include <QBuffer>
#include <QImageReader>
#include <QMovie>
#include <QPainter>

#include "platform/widgets/frame_overlay.h"
#include "platform/widgets/picture_decoding.h"

namespace ledgerleaf {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    // Its frame stays whole at 125 % and 150 %.
    FrameOverlay::attach(*this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(pal);
}

PictureBox::~PictureBox() {
    stopMovie();
}

void PictureBox::stopMovie() {
    if (movie_) {
        movie_->stop();
        delete movie_;
        movie_ = nullptr;
    }
    // The movie is deleted before its buffer because it reads from that buffer.
    delete movieBuffer_;
    movieBuffer_ = nullptr;
}

bool PictureBox::showPicture(const QByteArray& bytes) {
    // Old picture state is dropped first, so a failure leaves an empty box while bytes_ still
    // holds the new bytes.
    stopMovie();
    still_ = QImage();
    bytes_ = bytes;
    if (bytes.isEmpty()) {
        update();
        return false;
    }
    // Only a picture that decodes within the limits is shown; an animated GIF is played once
    // its first frame has passed (every frame is drawn into a picture of the first one's size).
    DecodedPicture decoded = decodePicture(bytes);
    if (decoded.verdict != PictureVerdict::Shown) {
        update();
        return false;
    }
    if (decoded.format == "gif") {
        QBuffer probe;
        probe.setData(bytes);
        probe.open(QIODevice::ReadOnly);
        QImageReader reader(&probe, "gif");
        reader.setAutoDetectImageFormat(false);
        // A second reader only counts frames, and a GIF of one frame is shown as a still. If the
        // movie turns out invalid, stopMovie frees it and the decoded first frame is shown
        // instead.
        if (reader.imageCount() != 1) {
            movieBuffer_ = new QBuffer;
            movieBuffer_->setData(bytes);
            movieBuffer_->open(QIODevice::ReadOnly);
            movie_ = new QMovie(movieBuffer_, "gif", this);
            if (movie_->isValid()) {
                connect(movie_, &QMovie::frameChanged, this, [this] { update(); });
                movie_->start();
                update();
                return true;
            }
            stopMovie();
        }
    }
    still_ = std::move(decoded.image);
    update();
    return true;
}

void PictureBox::clearPicture() {
    showPicture(QByteArray());
}

QSize PictureBox::naturalSize() const {
    if (movie_)
        return movie_->currentImage().size();
    return still_.size();
}

QRect PictureBox::pictureRect() const {
    const QSize natural = naturalSize();
    if (natural.isEmpty())
        return QRect();
    const QRect area = contentsRect();
    QSize shown = natural;
    // The picture is only ever shrunk, never enlarged: 800 by 600 in a 400 by 400 area becomes 400
    // by 300, placed 50 px down to centre it.
    if (shown.width() > area.width() || shown.height() > area.height())
        shown = natural.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - shown.width()) / 2,
                 area.y() + (area.height() - shown.height()) / 2, shown.width(), shown.height());
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, movie_ ? movie_->currentImage() : still_);
}

}  // namespace ledgerleaf
