/*
 * Drives the copy-data listener over a real Unix socket from the same thread: a message is sent, a
 * local event loop lets the listener serve it, and the 32-bit answer is read back. An answer is 0
 * for success or an error number. The fixture gives each test its own socket and an initially
 * empty library directory, so the tests decide what the listener finds to load. The last test
 * instead uses the process-wide listener and checks where its socket directory is placed.
 */
#include "forms/copydata.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Lays out magic, length and data in the machine's own byte order. The length is given apart from
// the data so that a test can announce more than it sends; Message(magic, 5, "hello") makes 13
// bytes.
std::vector<unsigned char> Message(std::uint32_t magic, std::uint32_t length,
                                   const std::string& data) {
    std::vector<unsigned char> bytes(8);
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// Sends the bytes and waits, serving the listener on this thread, for the 32-bit answer;
// nothing when the listener closed without answering.
std::optional<std::uint32_t> Exchange(const std::string& socketPath,
                                      const std::vector<unsigned char>& bytes) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and the last byte is left alone, so the path stays terminated; a path
    // that is too long would be cut.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // Works although the listener shares this thread: the kernel completes the connection as soon
    // as there is room in the queue, before anyone accepts it.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "connect: " << std::strerror(errno);
        close(fd);
        return std::nullopt;
    }
    // Without MSG_NOSIGNAL a listener that had already closed would end the whole test program
    // with SIGPIPE instead of failing this check.
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    QEventLoop loop;
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    // The socket becomes readable on an answer and on a close alike, so either one ends the loop.
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // only against a hang
    loop.exec();
    std::uint32_t answer = 0;
    // Must not block, since after a timeout there is nothing to read. A close gives 0 and a
    // timeout -1, and both come out as no answer.
    const ssize_t n = recv(fd, &answer, sizeof answer, MSG_DONTWAIT);
    close(fd);
    if (n != ssize_t(sizeof answer)) return std::nullopt;
    return answer;
}

// The order of the members matters: the paths need the directory and the listener needs the paths.
// In reverse, the listener is gone before its directory is removed.
class CopyDataTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string socketPath = dir.path().toStdString() + "/test.sock";
    std::string libraryDir = dir.path().toStdString();
    forms::CopyDataListener listener{socketPath, libraryDir};

    void SetUp() override { ASSERT_TRUE(listener.Start()) << std::strerror(errno); }
};

TEST_F(CopyDataTest, MalformedMessagesAreRefused) {
    EXPECT_EQ(Exchange(socketPath, Message(0x12345678, 1, "x")), std::uint32_t(EPROTO));
    // Only the header is sent, so the listener has to refuse on the announced length without
    // waiting for data.
    EXPECT_EQ(
        Exchange(socketPath, Message(forms::kCopyDataMagic, forms::kCopyDataMaxLength + 1, "")),
        std::uint32_t(EMSGSIZE));
    EXPECT_FALSE(listener.LibraryLoaded());
}

TEST_F(CopyDataTest, MissingLibraryAnswersItsErrorAndALaterMessageTriesAgain) {
    const auto message = Message(forms::kCopyDataMagic, 5, "hello");
    EXPECT_EQ(Exchange(socketPath, message), std::uint32_t(ENOENT));
    EXPECT_FALSE(listener.LibraryLoaded());

    // A file that is no library gives an error too.
    const std::string target = libraryDir + "/" + forms::kAutomationLibrary;
    {
        // The inner block closes the file, and so writes it out, before the listener tries to load
        // it.
        QFile junk(QString::fromStdString(target));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
    }
    const auto junkAnswer = Exchange(socketPath, message);
    ASSERT_TRUE(junkAnswer.has_value());
    // The exact number is left open; it only has to be an error.
    EXPECT_NE(*junkAnswer, 0u);
    EXPECT_FALSE(listener.LibraryLoaded());

    // A real shared library (one without the entry point) loads; later messages answer 0.
    const char* sample = "/usr/lib/x86_64-linux-gnu/libuuid.so.1";
    if (access(sample, R_OK) != 0) GTEST_SKIP() << "no sample library";
    // QFile::copy does not overwrite, so the junk file has to go first.
    QFile::remove(QString::fromStdString(target));
    ASSERT_TRUE(QFile::copy(sample, QString::fromStdString(target)));
    chmod(target.c_str(), 0644);
    EXPECT_EQ(Exchange(socketPath, message), 0u);
    EXPECT_TRUE(listener.LibraryLoaded());
    // With the file gone, a listener that looked for it again would answer ENOENT as at the start.
    QFile::remove(QString::fromStdString(target));
    EXPECT_EQ(Exchange(socketPath, message), 0u);  // loaded once, stays loaded
}

TEST(CopyDataDirectory, IsPrivateAndNeverASymlink) {
    QTemporaryDir runtime;
    // A null array means the variable was not set, an empty one that it was set to nothing; the
    // end of the test puts back whichever it was.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const std::string expected = runtime.path().toStdString() + "/quorver";

    ASSERT_EQ(mkdir(expected.c_str(), 0755), 0);  // too open: tightened
    EXPECT_EQ(forms::CopyDataSocketDirectory(), expected);
    struct stat st {};
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits, so 0700 means no access for
    // group or others.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    ASSERT_TRUE(forms::StartCopyDataListener());
    const std::string socketPath = forms::CopyDataSocketPath();
    EXPECT_EQ(socketPath, expected + "/" + std::to_string(getpid()) + ".sock");
    EXPECT_EQ(lstat(socketPath.c_str(), &st), 0);
    forms::StopCopyDataListener();
    EXPECT_NE(lstat(socketPath.c_str(), &st), 0);

    // A symlink in its place is refused: the private folder under /tmp is used instead.
    ASSERT_EQ(rmdir(expected.c_str()), 0);
    // The link leads to a directory that exists and could be used, so it must be turned down for
    // being a link.
    ASSERT_EQ(symlink(runtime.path().toUtf8().constData(), expected.c_str()), 0);
    const std::string fallback = forms::CopyDataSocketDirectory();
    EXPECT_EQ(fallback, "/tmp/quorver-" + std::to_string(geteuid()));
    // lstat looks at the entry itself, so a link under /tmp would not pass as a directory here.
    ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
