// A saved user preset reaches the disk before it takes the old file's place: the new file's bytes
// are synced before the rename, and the folder's entries after it, so that a crash or a power loss
// right after "saved" leaves either the old file or the whole new one. The C library's fsync and
// rename are interposed here to hear the order in which the save makes them.
#include "presets/PresetManager.h"
#include "presets/UserPresetFile.h"
#include "processor/PluginProcessor.h"
#include "support/ScopedTemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct FileCall
{
    std::string what; // "fsync" or "rename"
    std::string path; // the synced file, or the renamed one
    std::string newPath;
};

std::atomic<bool> recording { false };
std::mutex callsLock;
std::vector<FileCall> calls;

std::string pathOf (int descriptor)
{
    char link[64];
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", descriptor);
    char target[4096];
    const auto length = ::readlink (link, target, sizeof (target) - 1);
    return length > 0 ? std::string (target, (size_t) length) : std::string();
}

void note (FileCall call)
{
    const std::lock_guard<std::mutex> guard (callsLock);
    calls.push_back (std::move (call));
}
} // namespace

extern "C" int fsync (int descriptor)
{
    static const auto real = reinterpret_cast<int (*) (int)> (dlsym (RTLD_NEXT, "fsync"));
    if (recording)
        note ({ "fsync", pathOf (descriptor), {} });
    return real (descriptor);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    static const auto real = reinterpret_cast<int (*) (const char*, const char*)> (dlsym (RTLD_NEXT, "rename"));
    if (recording)
        note ({ "rename", from, to });
    return real (from, to);
}

namespace
{
TEST (UserPresetDurability, TheNewFileIsSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    const scorvane::testing::ScopedTemporaryHome home;
    KRScorvaneAudioProcessor processor;
    PresetManager manager { processor };

    const auto folder = home.folder().getChildFile ("Presets");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("Warm.scv");
    ASSERT_TRUE (target.replaceWithText ("the file as it was"));

    {
        const std::lock_guard<std::mutex> guard (callsLock);
        calls.clear();
    }
    recording = true;
    const auto saved = scorvane::presets::saveUserPresetFile (target, manager);
    recording = false;
    ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
    EXPECT_TRUE (target.loadFileAsString().contains ("PARAMETERS"));

    const std::lock_guard<std::mutex> guard (callsLock);
    const auto targetPath = target.getFullPathName().toStdString();
    const auto folderPath = folder.getFullPathName().toStdString();

    size_t renameAt = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].what == "rename" && calls[i].newPath == targetPath)
            renameAt = i;
    ASSERT_LT (renameAt, calls.size()) << "the save did not rename a file over the target";
    const auto& renamed = calls[renameAt].path;

    bool fileSyncedBefore = false, folderSyncedAfter = false;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i].what != "fsync")
            continue;
        fileSyncedBefore = fileSyncedBefore || (i < renameAt && calls[i].path == renamed);
        folderSyncedAfter = folderSyncedAfter || (i > renameAt && calls[i].path == folderPath);
    }
    EXPECT_TRUE (fileSyncedBefore) << "the new file's bytes were not synced before it replaced the old one";
    EXPECT_TRUE (folderSyncedAfter) << "the folder was not synced after the rename";
}
} // namespace
