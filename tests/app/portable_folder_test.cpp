// The diary run from a program folder whose path holds Chinese characters and spaces, as on a
// USB stick: start, a memo typed and saved, a picture dropped from another such folder, and the
// whole export with its workbook and picture files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "core/utf8_path.h"
#include "desk/desk_window.h"
#include "desk_fixture.h"
#include "platform/scripted_clock.h"
#include "platform/scripted_dialogs.h"
#include "platform/spreadsheet/xlsx_spreadsheet.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "temp_dir.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

Bytes bitmap() {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return Bytes(bytes.begin(), bytes.end());
}

// The entries of a folder whose names end with `ending`.
std::vector<fs::path> entriesEndingWith(const fs::path& folder, const std::string& ending) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = utf8FromPath(entry.path().filename());
        if (name.size() >= ending.size() && name.ends_with(ending))
            found.push_back(entry.path());
    }
    return found;
}

class PortableFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::create_directories(programDir));
        ASSERT_TRUE(fs::create_directories(albumDir));
        clock.setNow(2011, 4, 10, 9, 30, 0);
        clock.setEventHook([] { QCoreApplication::processEvents(); });
    }

    QWidget* deskChild(const char* name) const {
        return sequence->desk()->findChild<QWidget*>(QString::fromUtf8(name));
    }

    test::TempDir root;
    const fs::path programDir = root.file("U盘 (F)/随身 日记 v3");
    const fs::path albumDir = root.file("我的 相册/2011 春天");
    KdfParams cheap{1, 8u << 10};
    RecordFacility facility{programDir, cheap};
    MemoDatabase db{facility, programDir};
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    ScriptedProgramExit exit;
    std::vector<fs::path> opened;  // workbooks the export hands to the spreadsheet program
    CoverWindow cover;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
};

TEST_F(PortableFolderTest, StartSaveDropAndExportWorkInAFolderWithChineseNamesAndSpaces) {
    // Start: a new diary in the program folder.
    dialogs.expectMessage();
    dialogs.expectMessage();
    services = std::make_unique<AppServices>(AppServices{
        programDir, dialogs, clock, exit, facility, db,
        "ledgerleaf-portable-" + std::to_string(QCoreApplication::applicationPid()), [this] {
            return std::make_unique<XlsxSpreadsheet>([this](const fs::path& file) {
                opened.push_back(file);
                return true;
            });
        }});
    sequence = std::make_unique<StartSequence>(*services, cover);
    sequence->run();
    test::settle();
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(fs::exists(programDir / "ledgerleaf.edb"));
    EXPECT_TRUE(fs::exists(programDir / "ledgerleaf.edt"));

    // A memo typed is saved at once.
    auto* editor = static_cast<QPlainTextEdit*>(deskChild("备忘编辑框"));
    for (const QChar ch : QStringLiteral("樱花开了")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(editor, &press);
    }
    test::settle();

    // A picture dropped from another folder with a Chinese name.
    const fs::path picture = albumDir / pathFromUtf8("樱花 照片.bmp");
    const Bytes bmp = bitmap();
    test::writeFileBytes(picture, std::string(bmp.begin(), bmp.end()));
    QWidget* box = deskChild("图片框");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(utf8FromPath(picture)))});
    const QPoint at(box->width() / 2, box->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    test::settle();

    {
        RecordFacility other(programDir, cheap);
        MemoDatabase onDisk(other, programDir);
        ASSERT_TRUE(onDisk.db_open());
        ASSERT_TRUE(onDisk.find_day(clock.today()));
        EXPECT_EQ(onDisk.read_memo(), "樱花开了");
        EXPECT_EQ(onDisk.read_picture(), bmp);
        EXPECT_EQ(onDisk.read_extension(), "bmp");
    }

    // The whole export: a folder beside the program with the workbook and the picture.
    dialogs.expectMessage();
    static_cast<QPushButton*>(deskChild("全库导出按钮"))->click();
    test::settle();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_THAT(dialogs.shown().back().text, ::testing::StartsWith("数据库所有数据导出完毕！"));
    EXPECT_THAT(dialogs.unexpected(), IsEmpty());
    EXPECT_FALSE(exit.ended());

    const auto folders = entriesEndingWith(programDir, "-导出全库图片");
    ASSERT_EQ(folders.size(), 1u);
    const fs::path folder = folders[0];
    const fs::path workbook = folder / pathFromUtf8(utf8FromPath(folder.filename()) + ".xlsx");
    EXPECT_THAT(opened, ElementsAre(workbook));
    EXPECT_EQ(test::readFileBytes(workbook).substr(0, 2), "PK");
    const auto pictures = entriesEndingWith(folder, "配图.bmp");
    ASSERT_EQ(pictures.size(), 1u);
    const std::string exported = test::readFileBytes(pictures[0]);
    EXPECT_EQ(Bytes(exported.begin(), exported.end()), bmp);
    // The temporary copy of the diary is gone again.
    EXPECT_THAT(entriesEndingWith(programDir, ".edb"), ElementsAre(programDir / "ledgerleaf.edb"));
}

}  // namespace
}  // namespace ledgerleaf
