// The picture panel: dropping a picture file stores it with the selected day, "×" deletes it.
#include <gmock/gmock.h>

#include <cstring>

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QUrl>

#include "core/utf8_path.h"
#include "desk_test_base.h"

namespace ledgerleaf {
namespace {

using test::settle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kTooLarge = "为了保证数据库的性能，图片文件尺寸请不要大于200KB！";
constexpr const char* kWrongFormat = "抱歉，目前仅支持存储‘.JPG|.BMP|.GIF|.ICO|.CUR’五种格式的图片";
constexpr const char* kNotAPicture = "这个文件不是可以显示的图片（文件可能已损坏），没有保存。";

// Two frames of 1x1 pixel, looping: the smallest animated GIF.
Bytes animatedGif() {
    const unsigned char frame[] = {0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,  // 0.1 s
                                   0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                   0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00};
    Bytes gif = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00,
                 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
    const unsigned char loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                  'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    gif.insert(gif.end(), std::begin(loop), std::end(loop));
    for (int i = 0; i < 2; ++i)
        gif.insert(gif.end(), std::begin(frame), std::end(frame));
    gif.push_back(0x3B);
    return gif;
}

// A JPEG padded after its end marker to exactly `size` bytes (decoders stop at the marker).
Bytes jpegOfSize(std::size_t size) {
    Bytes jpeg = test::pictureBytes("JPG", {40, 30});
    jpeg.resize(size, 0);
    return jpeg;
}

Bytes truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

constexpr const char* kTooManyPixels =
    "这张图片的像素太多（超过1600万像素），显示它会占用太多内存，没有保存。";

void appendBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendLittleEndian16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::uint32_t crc32Of(const Bytes& bytes, std::size_t from) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendPngChunk(Bytes& png, const char* type, const QByteArray& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    Bytes chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    png.insert(png.end(), chunk.begin(), chunk.end());
    appendBigEndian(png, crc32Of(chunk, 0));
}

// A grey PNG of the given size whose pixels are all black: a few KB that decode to as many
// bytes as it has pixels (or four times that as 32-bit pixels).
Bytes blackPng(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    appendPngChunk(png, "IHDR", QByteArray(reinterpret_cast<const char*>(header.data()), 13));
    const QByteArray rows(qsizetype(width + 1) * qsizetype(height), '\0');
    appendPngChunk(png, "IDAT", qCompress(rows, 9).mid(4));  // the zlib stream without Qt's size
    appendPngChunk(png, "IEND", QByteArray());
    return png;
}

// A GIF whose logical screen is `width` by `height` with `frames` pictures of one pixel: every
// frame is drawn into a picture of the screen's size.
Bytes wideScreenGif(std::uint16_t width, std::uint16_t height, int frames) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    appendLittleEndian16(gif, width);
    appendLittleEndian16(gif, height);
    gif.insert(gif.end(), {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF});
    for (int i = 0; i < frames; ++i)
        gif.insert(gif.end(),
                   {0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00,
                    0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00});
    gif.push_back(0x3B);
    return gif;
}

// An icon file holding one PNG picture (its directory says 256 by 256, as it does for any
// picture of that size or more).
Bytes iconHoldingPng(const Bytes& png) {
    Bytes ico = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    const auto size = static_cast<std::uint32_t>(png.size());
    for (int shift = 0; shift < 32; shift += 8)
        ico.push_back(static_cast<std::uint8_t>(size >> shift));
    ico.insert(ico.end(), {22, 0, 0, 0});
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

// A picture written by one of Qt's installed encoders; empty where that encoder is missing.
Bytes encodedAs(const char* format) {
    return test::pictureBytes(format, {16, 16});
}

const char* const kSvg =
    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" "
    "height=\"20000\"><rect width=\"20000\" height=\"20000\" fill=\"red\"/></svg>\n";

struct DropCase {
    const char* what;
    std::string fileName;
    Bytes bytes;
    const char* message;  // nullptr: stored
    const char* title;
};

class PictureTest : public test::DeskTestBase {
  protected:
    QString writeFile(const std::string& name, const Bytes& bytes) {
        const auto path = program.dir.file(name);
        test::writeFileBytes(path, std::string(bytes.begin(), bytes.end()));
        return QString::fromStdString(utf8FromPath(path));
    }

    // Drags the files onto the control and drops them there, as the mouse would.
    void dropFiles(QWidget* target, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        settle();
    }

    // Drops the case's file on the picture box: either its message is shown and the diary
    // keeps what it held, or the picture is stored as it is and shown.
    void dropAndCheck(const DropCase& c) {
        SCOPED_TRACE(c.what);
        program.dialogs.clear();
        const Bytes before = pictureOnDisk();
        if (c.message)
            program.dialogs.expectMessage();
        dropFiles(pictureBox(), {writeFile(c.fileName, c.bytes)});
        if (c.message) {
            ASSERT_EQ(program.dialogs.shown().size(), 1u);
            EXPECT_EQ(program.dialogs.shown()[0].text, c.message);
            EXPECT_EQ(program.dialogs.shown()[0].title, c.title);
            EXPECT_EQ(pictureOnDisk(), before);
        } else {
            EXPECT_THAT(program.dialogs.shown(), IsEmpty());
            EXPECT_EQ(pictureOnDisk(), c.bytes);
            EXPECT_EQ(extensionOnDisk(), c.fileName.substr(c.fileName.size() - 3));
            EXPECT_TRUE(pictureBox()->hasPicture());
            EXPECT_FALSE(pictureBox()->pictureRect().isEmpty());
            EXPECT_EQ(child<QLabel>("备忘状态栏标签")->text(), QStringLiteral("图片已保存"));
            EXPECT_TRUE(child<QLabel>("删除图片按钮")->isVisible());
            EXPECT_FALSE(child<QLabel>("图片框提示标签")->isVisible());
        }
    }

    Bytes pictureOnDisk() {
        RecordFacility other(program.dir.path(), KdfParams{1, 8u << 10});
        MemoDatabase db(other, program.dir.path());
        if (!db.db_open() || !db.find_day(program.clock.today()))
            return {};
        return db.read_picture();
    }
    std::string extensionOnDisk() {
        RecordFacility other(program.dir.path(), KdfParams{1, 8u << 10});
        MemoDatabase db(other, program.dir.path());
        if (!db.db_open() || !db.find_day(program.clock.today()))
            return "<no record>";
        return db.read_extension();
    }
};

TEST_F(PictureTest, DroppedFilesAreCheckedAndStoredAsTheyAre) {
    const DropCase cases[] = {
        {"largest allowed", "big.jpg", jpegOfSize(204800), nullptr, nullptr},
        {"one byte too many", "bigger.jpg", jpegOfSize(204801), kTooLarge, "注意！"},
        {"upper-case extension", "photo.JPG", test::pictureBytes("JPG"), nullptr, nullptr},
        {"bitmap", "图画.bmp", test::pictureBytes("BMP"), nullptr, nullptr},
        {"animated gif", "moving.gif", animatedGif(), nullptr, nullptr},
        {"jpeg spelled out", "photo.jpeg", test::pictureBytes("JPG"), kWrongFormat, "格式限制："},
        {"png", "photo.png", test::pictureBytes("PNG"), kWrongFormat, "格式限制："},
        {"text renamed to jpg", "notes.jpg", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, kNotAPicture,
         "注意！"},
        {"jpeg cut in its header", "cut.jpg", truncated(test::pictureBytes("JPG", {40, 30}), 40),
         kNotAPicture, "注意！"},
        {"jpeg cut in its picture data", "half.jpg",
         truncated(test::pictureBytes("JPG", {40, 30}),
                   test::pictureBytes("JPG", {40, 30}).size() - 20),
         kNotAPicture, "注意！"},
        // Pictures named after another format than they hold are stored as they are: the
        // picture box decodes by content.
        {"png named bmp", "sly.bmp", test::pictureBytes("PNG"), nullptr, nullptr},
        {"png named jpg", "from the web.jpg", test::pictureBytes("PNG"), nullptr, nullptr},
        {"jpeg named gif", "photo.gif", test::pictureBytes("JPG"), nullptr, nullptr},
        {"text renamed to gif", "notes.gif", Bytes{'G', 'I', 'F', '8', '9', 'a'}, kNotAPicture,
         "注意！"},
    };
    openDesk();
    for (const DropCase& c : cases)
        dropAndCheck(c);
    EXPECT_EQ(program.recordsOnDisk(), 1);
}

// The memo save writes the picture box's picture back with every keystroke: typing on a day
// with a picture must keep the picture and its extension as they are stored.
TEST_F(PictureTest, TypingOnADayWithAPictureKeepsThePicture) {
    const Bytes bmp = test::pictureBytes("BMP");
    addDay(day(2011, 4, 10), "有图", bmp, "bmp");
    openDesk();
    ASSERT_TRUE(pictureBox()->hasPicture());
    editor()->moveCursor(QTextCursor::End);
    test::typeText(editor(), QStringLiteral("，又写了几个字"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "有图，又写了几个字");
    EXPECT_EQ(pictureOnDisk(), bmp);
    EXPECT_EQ(extensionOnDisk(), "bmp");

    // The same after a new picture was dropped on the day.
    const Bytes gif = animatedGif();
    dropFiles(pictureBox(), {writeFile("new.gif", gif)});
    editor()->moveCursor(QTextCursor::End);
    test::typeText(editor(), QStringLiteral("！"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "有图，又写了几个字！");
    EXPECT_EQ(pictureOnDisk(), gif);
    EXPECT_EQ(extensionOnDisk(), "gif");
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
}

// A picture that could not be stored is not shown: the box keeps what the diary holds, so the
// next keystroke cannot store the dropped picture under the old extension.
TEST_F(PictureTest, PictureThatCouldNotBeStoredIsNotShown) {
    const Bytes bmp = test::pictureBytes("BMP", {24, 16});
    addDay(day(2011, 4, 10), "有图", bmp, "bmp");
    openDesk();
    {
        test::LockedDiary lock(program.dir.path());
        ASSERT_TRUE(lock.ok());
        program.dialogs.expectMessage();
        dropFiles(pictureBox(), {writeFile("new.jpg", test::pictureBytes("JPG", {40, 30}))});
    }
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "图片保存失败，请检查数据库文件是否存在");
    EXPECT_EQ(program.dialogs.shown()[0].title, "注意！");
    EXPECT_EQ(pictureBox()->pictureBytes(),
              QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size())));
    EXPECT_TRUE(child<QLabel>("删除图片按钮")->isVisible());
    EXPECT_FALSE(program.exit.ended());

    test::typeText(editor(), QStringLiteral("字"));
    EXPECT_EQ(pictureOnDisk(), bmp);
    EXPECT_EQ(extensionOnDisk(), "bmp");

    // On a day without record the failed append leaves the box empty and the hint shown.
    clickDay(QDate(2011, 4, 12));
    program.dialogs.clear();
    {
        test::LockedDiary lock(program.dir.path());
        ASSERT_TRUE(lock.ok());
        program.dialogs.expectMessage();
        dropFiles(pictureBox(), {writeFile("other.bmp", bmp)});
    }
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "增加记录失败，请检查数据库文件是否存在。");
    EXPECT_EQ(program.dialogs.shown()[0].title, "信息：");
    EXPECT_FALSE(pictureBox()->hasPicture());
    EXPECT_FALSE(child<QLabel>("删除图片按钮")->isVisible());
    EXPECT_TRUE(child<QLabel>("图片框提示标签")->isVisible());
    EXPECT_EQ(program.recordsOnDisk(), 1);
}

// Pictures are decoded only in the formats the diary takes, and only up to 16 million pixels:
// small files that decode huge, and pictures of other formats whose decoders happen to be
// installed, are refused at the drop with their own message, and nothing is stored.
TEST_F(PictureTest, PictureBombsAndOtherFormatsAreRefused) {
    const DropCase cases[] = {
        {"png at the pixel limit", "big.jpg", blackPng(4000, 4000), nullptr, nullptr},
        {"png one row beyond", "bigger.jpg", blackPng(4000, 4001), kTooManyPixels, "注意！"},
        {"png of 5000 by 5000", "bomb.jpg", blackPng(5000, 5000), kTooManyPixels, "注意！"},
        {"png wider than the side limit", "strip.jpg", blackPng(20000, 10), kTooManyPixels,
         "注意！"},
        {"gif screen of 5000 by 5000", "bomb.gif", wideScreenGif(5000, 5000, 1), kTooManyPixels,
         "注意！"},
        {"animated gif screen of 65535 squared", "moving.gif", wideScreenGif(65535, 65535, 3),
         kTooManyPixels, "注意！"},
        {"icon holding a png of 5000 by 5000", "icon.ico", iconHoldingPng(blackPng(5000, 5000)),
         kTooManyPixels, "注意！"},
        {"svg named jpg", "drawing.jpg", Bytes(kSvg, kSvg + std::strlen(kSvg)), kWrongFormat,
         "格式限制："},
        {"tiff named bmp", "scan.bmp", encodedAs("TIFF"), kWrongFormat, "格式限制："},
        {"webp named gif", "web.gif", encodedAs("WEBP"), kWrongFormat, "格式限制："},
        {"icon", "small.ico", encodedAs("ICO"), nullptr, nullptr},
    };
    openDesk();
    for (const DropCase& c : cases)
        if (!c.bytes.empty())  // no encoder for some format here
            dropAndCheck(c);
}

// The same bytes in a diary made elsewhere: the day opens, nothing is drawn, and the bytes are
// kept as they are when the memo is written.
TEST_F(PictureTest, StoredPictureBombsAndOtherFormatsAreNotShownAndKept) {
    const Bytes stored[] = {blackPng(5000, 5000),
                            wideScreenGif(5000, 5000, 2),
                            iconHoldingPng(blackPng(5000, 5000)),
                            Bytes(kSvg, kSvg + std::strlen(kSvg)),
                            encodedAs("TIFF"),
                            encodedAs("WEBP")};
    std::vector<std::pair<int, Bytes>> days;
    for (const Bytes& bytes : stored)
        if (!bytes.empty()) {  // no encoder for some format here
            const int dayOfMonth = 10 + static_cast<int>(days.size());
            addDay(day(2011, 4, dayOfMonth), "有图", bytes, "jpg");
            days.emplace_back(dayOfMonth, bytes);
        }
    openDesk();
    for (const auto& [dayOfMonth, bytes] : days) {
        SCOPED_TRACE(dayOfMonth);
        clickDay(QDate(2011, 4, dayOfMonth));
        program.clock.setNow(2011, 4, dayOfMonth, 9, 0, 0);
        EXPECT_TRUE(pictureBox()->hasPicture());
        EXPECT_TRUE(pictureBox()->pictureRect().isEmpty());
        EXPECT_FALSE(pictureBox()->isAnimated());
        editor()->moveCursor(QTextCursor::End);
        test::typeText(editor(), QStringLiteral("字"));
        EXPECT_EQ(program.memoOnDisk(day(2011, 4, dayOfMonth)), "有图字");
        EXPECT_EQ(pictureOnDisk(), bytes);
    }
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
}

TEST_F(PictureTest, AnimatedGifPlays) {
    openDesk();
    dropFiles(pictureBox(), {writeFile("moving.gif", animatedGif())});
    EXPECT_TRUE(pictureBox()->isAnimated());
}

TEST_F(PictureTest, SeveralFilesAtOnceAreRefusedWithTheFormatMessage) {
    openDesk();
    program.dialogs.expectMessage();
    dropFiles(pictureBox(), {writeFile("a.jpg", test::pictureBytes("JPG")),
                             writeFile("b.jpg", test::pictureBytes("JPG"))});
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, kWrongFormat);
    EXPECT_EQ(program.recordsOnDisk(), 0);
}

TEST_F(PictureTest, DropOnADayWithoutRecordCreatesItWithTheCurrentMemo) {
    openDesk();
    // The memo typed so far is saved; a picture on a fresh day carries the editor's text along.
    clickDay(QDate(2011, 4, 11));
    {
        const QSignalBlocker quiet(editor());
        editor()->setPlainText(QStringLiteral("还没保存的字"));
    }
    program.clock.setNow(2011, 4, 11, 9, 0, 0);
    const Bytes bmp = test::pictureBytes("BMP");
    dropFiles(pictureBox(), {writeFile("day.bmp", bmp)});
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 11)), "还没保存的字");
    EXPECT_EQ(pictureOnDisk(), bmp);
    EXPECT_THAT(monthList()->texts(), ElementsAre(QStringLiteral("2011年4月11日(P)")));
}

TEST_F(PictureTest, DropOnThePanelButtonOpensTheClosedPanelFirst) {
    openDesk();
    EXPECT_FALSE(desk->panelOpen());
    dropFiles(child<QPushButton>("图片面板按钮"), {writeFile("x.gif", animatedGif())});
    EXPECT_TRUE(desk->panelOpen());
    EXPECT_EQ(pictureOnDisk(), animatedGif());
}

TEST_F(PictureTest, PanelButtonTogglesThePanel) {
    openDesk();
    auto* button = child<QPushButton>("图片面板按钮");
    button->click();
    EXPECT_TRUE(desk->panelOpen());
    EXPECT_TRUE(child<QLabel>("图片框提示标签")->isVisible());
    button->click();
    EXPECT_FALSE(desk->panelOpen());
}

TEST_F(PictureTest, DeleteAsksThenEmptiesThePictureAndKeepsTheMemo) {
    addDay(day(2011, 4, 10), "有图的一天", test::pictureBytes("BMP"), "bmp");
    openDesk();
    ASSERT_TRUE(desk->panelOpen());
    auto* cross = child<QLabel>("删除图片按钮");

    program.dialogs.expectMessage(MessageAnswer::No);
    QTest::mousePress(cross, Qt::LeftButton);
    EXPECT_FALSE(pictureOnDisk().empty());
    EXPECT_EQ(program.dialogs.shown().back().text, "确认立即从数据库中删除这张图片？");
    EXPECT_EQ(program.dialogs.shown().back().buttons, MessageButtons::YesNo);

    program.dialogs.expectMessage(MessageAnswer::Yes);
    QTest::mousePress(cross, Qt::LeftButton);
    EXPECT_TRUE(pictureOnDisk().empty());
    EXPECT_EQ(extensionOnDisk(), "");
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "有图的一天");
    EXPECT_FALSE(pictureBox()->hasPicture());
    EXPECT_TRUE(desk->panelOpen());
    EXPECT_EQ(child<QLabel>("备忘状态栏标签")->text(), QStringLiteral("图片删除成功"));
    EXPECT_THAT(monthList()->texts(), ElementsAre(QStringLiteral("2011年4月10日")));
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
}

TEST_F(PictureTest, DeleteOnADayWithoutRecordReportsIt) {
    openDesk();
    // A picture shown but never stored (its store failed): there is no record to delete from.
    pictureBox()->showPicture(QByteArray("x"));
    child<QLabel>("删除图片按钮")->show();
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    QTest::mousePress(child<QLabel>("删除图片按钮"), Qt::LeftButton);
    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[1].text, "您删除的这张照片是哪条记录的？我没找到！");
    EXPECT_EQ(program.recordsOnDisk(), 0);
}

}  // namespace
}  // namespace ledgerleaf
