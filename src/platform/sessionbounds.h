#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <iterator>

// Everything a member's session keeps (caches, queues, kept sets) has a ceiling here, in count and
// in bytes, and says what happens at it. A holder reads its ceiling from this table and nowhere
// else, so a server, a long session or a large answer makes the client drop or page what it holds,
// never grow. tests/shell/tst_sessionbounds.cpp fills every row past its ceiling.
//
// To add a row: a value at the end of `Held`, its row at the same place in `Table` (the
// static_assert below checks the order), the holder reading `SessionBounds::of(Held::...)`, and a
// way to fill it in the test (the test fails on a row it cannot fill).
namespace SessionBounds {

enum class AtCeiling {
    TrimOldest, // the oldest (least recently used) entries go
    PageOut, // the oldest rows go and are asked for again when the member scrolls back to them
    CutWithEllipsis, // what is beyond the ceiling is cut and "…" shown in its place
    WriteNow, // what waits is written out at once, not at the next batch
    StopReading, // nothing more is read from the peer until the holder is drained
    RefuseNewest, // what comes is refused (a send is told it did not leave)
    DropOldestTold, // the oldest goes, and the member was told before it did
    KeepFirst, // the first entries are kept, and what comes past them is left out
};

enum class Held {
    PictureMemory,
    RowPictures,
    RowArtwork,
    PictureDisk,
    FailedPictures,
    UrlCacheMemory,
    UrlCacheDisk,
    ChatInbox,
    ChatEventsWaiting,
    ConversationRows,
    MessageText,
    Arrivals,
    StoreBatch,
    StoreKept,
    KeptForms,
    NoticesWaiting,
    NotificationsWaiting,
    ArtworkDisk,
    StickerGroups,
    StoredConversation,
    StoreFile,
};

struct Bound
{
    Held held;
    const char *name;
    // The most entries held (characters, for a text); 0 when only the bytes are counted (every
    // entry costs some, so the bytes bound the count too).
    qint64 count;
    // The most bytes held: a text's characters are two bytes each, a picture in memory its pixels,
    // a file its size.
    qint64 bytes;
    AtCeiling atCeiling;
};

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

inline constexpr Bound Table[] = {
    {Held::PictureMemory, "pictures in memory", 0, 64 * MiB, AtCeiling::TrimOldest},
    // Pictures shaped for the feed's rows, and the placeholders and tinted icons rows are drawn with.
    {Held::RowPictures, "row pictures in memory", 0, 32 * MiB, AtCeiling::TrimOldest},
    {Held::RowArtwork, "row artwork in memory", 0, 4 * MiB, AtCeiling::TrimOldest},
    {Held::PictureDisk, "picture disk cache", 20000, 200 * MiB, AtCeiling::TrimOldest},
    // Addresses are kept as a hash of 32 bytes each.
    {Held::FailedPictures, "failed picture addresses", 1000, 1000 * 32, AtCeiling::TrimOldest},
    {Held::UrlCacheMemory, "URL cache in memory", 0, 8 * MiB, AtCeiling::TrimOldest},
    {Held::UrlCacheDisk, "URL cache on disk", 0, 20 * MiB, AtCeiling::TrimOldest},
    // Received chat text not yet decoded; reading stops well before it (see socketio::Client).
    {Held::ChatInbox, "chat inbox", 0, 8 * MiB, AtCeiling::StopReading},
    // Events the member sent while the chat connection was being set up.
    {Held::ChatEventsWaiting, "chat events waiting for the connection", 200, 16 * MiB, AtCeiling::RefuseNewest},
    {Held::ConversationRows, "open conversation's rows", 200, 4 * MiB, AtCeiling::PageOut},
    {Held::MessageText, "one message's text", 5000, 2 * 5000, AtCeiling::CutWithEllipsis},
    // Rows received and not yet shown: more than a window of them would be paged out at once.
    {Held::Arrivals, "arrivals waiting to be shown", 200, 4 * MiB, AtCeiling::TrimOldest},
    {Held::StoreBatch, "store entities waiting for a write", 500, 4 * MiB, AtCeiling::WriteNow},
    // While the store file cannot be written, or a write takes longer than entities take to come.
    {Held::StoreKept, "store entities kept while the file cannot take them", 20000, 64 * MiB, AtCeiling::TrimOldest},
    // Forms whose send failed after the member left them, held by the member's session (Drafts'
    // SessionForms, a child of MemberSession::context(), never a screen, a stack or a panel),
    // weighed by the text they hold and their pictures as kept (the files' names, the pixels of a
    // photo taken); the notice of the one that fills the set (by count or bytes) says the next
    // failure drops the oldest, and one past the bytes alone keeps its text without its pictures.
    {Held::KeptForms, "kept forms", 5, 4 * MiB, AtCeiling::DropOldestTold},
    // Passing notices waiting behind the one showing, weighed by their text.
    {Held::NoticesWaiting, "notices waiting", 4, 64 * KiB, AtCeiling::TrimOldest},
    // Desktop notifications asked for or shown, each keeping its push's payload (weighed as JSON)
    // for a click; the oldest is closed on the desktop when it goes.
    {Held::NotificationsWaiting, "desktop notifications waiting for a click", 32, 512 * KiB, AtCeiling::TrimOldest},
    // Artwork drawn at a size and kept across launches: as many files as the sizes it was drawn at
    // (a placeholder takes its view's size).
    {Held::ArtworkDisk, "drawn artwork on disk", 2000, 32 * MiB, AtCeiling::TrimOldest},
    // The chat server's sticker groups, each a button of the panel's strip with its picture, weighed
    // by the JSON values kept for it: the groups past it in the server's answer are not offered.
    {Held::StickerGroups, "sticker groups offered", 100, 256 * KiB, AtCeiling::KeepFirst},
    // One conversation's messages in the store file (its texts and sticker addresses, two bytes a
    // character), trimmed after each write by the store's writer thread. Nothing is shown from the
    // file: a conversation always asks the chat server for what the member scrolls to.
    {Held::StoredConversation, "a conversation's messages in the store file", 1000, 4 * MiB, AtCeiling::TrimOldest},
    // The store file as a whole, by the pages its rows use: past it the oldest rows of every table
    // go (down to three quarters of it) and the file gives the space back, on the writer thread.
    {Held::StoreFile, "store file on disk", 0, 48 * MiB, AtCeiling::TrimOldest},
};

constexpr std::size_t size()
{
    return std::size(Table);
}

constexpr bool inOrder()
{
    for (std::size_t i = 0; i < std::size(Table); ++i) {
        if (std::size_t(Table[i].held) != i || Table[i].bytes <= 0 || Table[i].count < 0)
            return false;
    }
    return true;
}
static_assert(inOrder(), "every row sits at its Held value's place and has a byte ceiling");

constexpr const Bound &of(Held held)
{
    return Table[std::size_t(held)];
}

// Whether `count` entries of `bytes` are within the row's ceilings.
constexpr bool holds(const Bound &bound, qint64 count, qint64 bytes)
{
    return bytes <= bound.bytes && (bound.count == 0 || count <= bound.count);
}

// "trim oldest", "page out", ...: for logs and benchmarks.
QString describe(AtCeiling atCeiling);

} // namespace SessionBounds
