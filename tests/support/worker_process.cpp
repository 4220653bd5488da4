/*
 * Runs the shop worker program named by KESTRANO_SHOP_WORKER as a child process with a home folder
 * of its own, and splits its standard output into lines. start launches it and waits for its first
 * line. The wait methods all go through waitUntil, which reads output into m_lines and m_saved
 * until a condition holds, the process ends, or kPatienceMs passes. stop and kill end the process
 * and read what is left; the destructor kills a worker that is still running.
 */
#include "worker_process.h"

#include "test_shop.h"

#include <QDeadlineTimer>

namespace kestrano::test {

namespace {
// Far beyond anything the worker needs; only a fault gets near it.
constexpr int kPatienceMs = 120000;
}  // namespace

// Killing and waiting keeps the QProcess from being destroyed while its child still runs.
ShopWorker::~ShopWorker() {
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(kPatienceMs);
    }
}

// The arguments are the folder, the password (kDbPassword when none is given), then the lock word;
// Work adds no word. Pointing HOME and XDG_CONFIG_HOME at m_home keeps the worker's settings apart
// from the test's.
bool ShopWorker::start(const QString& shopFolder, Lock lock, const QString& dbPassword) {
    m_lock = lock;
    QStringList args{shopFolder, dbPassword.isEmpty() ? TestShop::kDbPassword : dbPassword};
    if (lock == Lock::Shared) args << QStringLiteral("shared");
    if (lock == Lock::Exclusive) args << QStringLiteral("exclusive");
    if (lock == Lock::YearFile) args << QStringLiteral("year-file");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
    env.remove(QStringLiteral("KESTRANO_HOME"));
    env.remove(QStringLiteral("KESTRANO_DB_PASSWORD"));
    m_process.setProcessEnvironment(env);
    m_process.start(qEnvironmentVariable("KESTRANO_SHOP_WORKER"), args);
    if (!m_process.waitForStarted(kPatienceMs)) {
        m_first = QStringLiteral("did not start: ") + m_process.errorString();
        return false;
    }
    waitUntil([this] { return !m_lines.isEmpty(); });
    // Any first line other than "ready", such as a refusal, makes start return false, and that
    // line stays readable through firstLine().
    if (!m_lines.isEmpty()) m_first = m_lines.first();
    return m_first == QStringLiteral("ready");
}

// Counts every save reported since start, including those before this call.
bool ShopWorker::waitForSaves(int count) {
    return waitUntil([this, count] { return m_saved.size() >= count; });
}

bool ShopWorker::waitForLine(const QString& line) {
    return waitUntil([this, line] { return m_lines.contains(line); });
}

bool ShopWorker::waitForEnd() {
    if (running()) m_process.waitForFinished(kPatienceMs);
    readLines();
    return !running();
}

void ShopWorker::stop() {
    if (running()) {
        // A worker doing saves is killed; a lock holder ends when closing its input gives it end
        // of file.
        if (m_lock == Lock::Work) {
            m_process.kill();
        } else {
            m_process.closeWriteChannel();
        }
    }
    waitForEnd();
}

void ShopWorker::kill() {
    if (running()) m_process.kill();
    waitForEnd();
}

// The condition is checked once more after the process ends or the deadline passes, so output
// printed just before exit still counts. Between checks it waits at most 200 ms for output.
bool ShopWorker::waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kPatienceMs);
    readLines();
    while (!done()) {
        if (!running() || deadline.hasExpired()) {
            readLines();
            return done();
        }
        m_process.waitForReadyRead(200);
        readLines();
    }
    return true;
}

// A partial line stays in m_pending until its newline arrives. "saved 42" adds 42 to m_saved; text
// that is not a number adds 0.
void ShopWorker::readLines() {
    m_pending += m_process.readAllStandardOutput();
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        m_lines << line;
        if (line.startsWith(QStringLiteral("saved "))) m_saved << line.mid(6).toLongLong();
    }
}

}  // namespace kestrano::test
