#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace ledgerleaf::test {

// Runs the second_process helper (its path is SECOND_PROCESS_PROGRAM) and waits for its answer:
// whether it got the guard or the file it was asked to hold.
class SecondProcess {
  public:
    SecondProcess(const QStringList& arguments, const std::string& name) {
        process_.start(QString::fromUtf8(SECOND_PROCESS_PROGRAM), arguments);
        if (!process_.waitForStarted(60000))
            return;
        process_.write((name + "\n").c_str());
        while (!process_.canReadLine() && process_.waitForReadyRead(60000)) {
        }
        answered_ = process_.canReadLine();
        got_ = process_.readLine().trimmed() == "1";
    }
    ~SecondProcess() { kill(); }
    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;

    // Takes the guard named `name`.
    static QStringList guard() { return {QStringLiteral("guard")}; }
    // Holds the file open without sharing it for `milliseconds`.
    static QStringList hold(int milliseconds) {
        return {QStringLiteral("hold"), QString::number(milliseconds)};
    }

    bool answered() const { return answered_; }
    bool got() const { return got_; }

    // Ends the process the hard way, as a crash would.
    void kill() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(60000);
    }
    // Waits until the process has ended by itself.
    bool waitForEnd() { return process_.waitForFinished(60000); }

  private:
    QProcess process_;
    bool answered_ = false;
    bool got_ = false;
};

}  // namespace ledgerleaf::test
