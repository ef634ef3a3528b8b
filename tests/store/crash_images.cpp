/*
 * Snapshots and restores a folder's files for crash tests. imagesAtEverySync installs FaultVfs and
 * registers a sync hook that records imageOf the folder before each sync, plus one final image.
 * restoreImage puts an image back, and holdsHotJournal tells whether it needs playback.
 */
#include "crash_images.h"

#include "core/utf8_path.h"
#include "fault_vfs.h"
#include "temp_dir.h"

namespace ledgerleaf::test {

namespace fs = std::filesystem;

FolderImage imageOf(const fs::path& dir) {
    FolderImage image;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            image[utf8FromPath(entry.path().filename())] = readFileBytes(entry.path());
    return image;
}

std::vector<FolderImage> imagesAtEverySync(const fs::path& dir,
                                           const std::function<void()>& operation) {
    FaultVfs::install();
    std::vector<FolderImage> images;
    FaultVfs::onSync([&] { images.push_back(imageOf(dir)); });
    // The hook captures the local vector by reference, so it is cleared on both paths before that
    // vector goes away.
    try {
        operation();
    } catch (...) {
        FaultVfs::onSync({});
        throw;
    }
    FaultVfs::onSync({});
    images.push_back(imageOf(dir));
    return images;
}

void restoreImage(const fs::path& dir, const FolderImage& image) {
    // Paths are gathered first, so nothing is removed while the directory is still being iterated.
    std::vector<fs::path> present;
    for (const auto& entry : fs::directory_iterator(dir))
        present.push_back(entry.path());
    for (const auto& file : present)
        fs::remove_all(file);
    for (const auto& [name, bytes] : image)
        writeFileBytes(dir / pathFromUtf8(name), bytes);
}

bool holdsHotJournal(const FolderImage& image) {
    for (const auto& [name, bytes] : image)
        if (name.size() > 8 && name.compare(name.size() - 8, 8, "-journal") == 0 &&
            !bytes.empty() && bytes[0] != '\0')
            return true;
    return false;
}

}  // namespace ledgerleaf::test
