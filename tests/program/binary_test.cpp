// The real program started offscreen on a throw-away table and ended by SIGTERM.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/table_fixture.h"

TEST(ProgramBinary, StartsOffscreenAndEndsWithZeroOnSigterm) {
    // The program is built beside the test programs unless QUORVER_BIN_DIR says otherwise.
    QString binDir = qEnvironmentVariable("QUORVER_BIN_DIR");
    if (binDir.isEmpty()) binDir = QCoreApplication::applicationDirPath();
    const QString program = binDir + "/quorver";
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "not built: " << program.toStdString();

    testsupport::TableFixture table{3};
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    chmod(runtime.path().toLocal8Bit().constData(), 0700);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUORVER_ENGINE_CONFIG", QString::fromStdString(table.ConfigPath()));
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(30000));

    // The copy-data socket appears once the application object exists; by then the
    // program keeps a SIGTERM for its loop.
    const QString socket =
        runtime.path() + "/quorver/" + QString::number(process.processId()) + ".sock";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 30000))
        << process.readAllStandardError().toStdString();

    process.terminate();  // SIGTERM
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}
