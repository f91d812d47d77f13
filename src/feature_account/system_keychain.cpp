#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QThread>
#include <deque>
#include <functional>
#include <mutex>

#include "feature_account/keychain.h"
#include "framework/main_thread.h"

namespace feature_account {
namespace {

base::Error job_error(const QKeychain::Job& job, const char* what) {
    return base::Error(what, base::Error(job.errorString().toStdString()));
}

// The store's library queues every job of the process on the thread that started the first one, so
// all of this program's jobs start on one thread of its own. It answers while the window's thread is
// still busy making the window, and lives until the application object goes.
class KeychainThread {
public:
    static KeychainThread& get() {
        static KeychainThread* const instance = [] {
            auto* made = new KeychainThread;
            qAddPostRoutine([] { get().stop(); });
            return made;
        }();
        return *instance;
    }

    // Runs `job` on the thread, after the jobs handed over before it.
    void run(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        // The jobs pass through our own queue, not inside Qt's event, so the hand-over is one the thread
        // sanitizer sees.
        QMetaObject::invokeMethod(context_, [] { get().run_next(); }, Qt::QueuedConnection);
    }

private:
    KeychainThread() {
        thread_.setObjectName(QStringLiteral("keychain"));
        context_->moveToThread(&thread_);
        thread_.start();
    }

    void stop() {
        thread_.quit();
        thread_.wait();
    }

    void run_next() {
        std::function<void()> job;
        {
            const std::lock_guard lock(mutex_);
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    QThread thread_;
    QObject* context_ = new QObject;  // the thread's jobs' receiver, kept to the end like the thread
};

template <typename JobType>
JobType* start_job(const std::string& target, const std::string& user) {
    auto* job = new JobType(QString::fromStdString(target));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(user));
    return job;
}

// Reports each answer in an update on the main thread, as every store must.
template <typename Result>
auto on_main(std::function<void(Result)> done) {
    return [done = std::move(done)](Result result) {
        framework::post_to_main([done, result = std::move(result)]() mutable { done(std::move(result)); });
    };
}

class SystemKeychain final : public Keychain {
public:
    void read(const std::string& target, ReadDone done) override {
        read_anywhere(target, on_main<base::Result<std::optional<StoredEntry>>>(std::move(done)));
    }

    void read_anywhere(const std::string& target, ReadDone done) override {
        KeychainThread::get().run([target, done = std::move(done)]() mutable {
            auto* job = start_job<QKeychain::ReadPasswordJob>(target, kUser);
            QObject::connect(
                job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
                    auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
                    base::Result<std::optional<StoredEntry>> result = std::optional<StoredEntry>();
                    if (reader->error() == QKeychain::NoError) {
                        result = std::optional<StoredEntry>(
                            StoredEntry{reader->key().toStdString(), reader->binaryData().toStdString()});
                    } else if (reader->error() != QKeychain::EntryNotFound) {
                        result = std::unexpected(job_error(*reader, "reading"));
                    }
                    done(std::move(result));
                });
            job->start();
        });
    }

    void write(const std::string& target, const std::string& user, const std::string& secret,
               Done done) override {
        KeychainThread::get().run(
            [target, user, secret, done = on_main<base::Result<void>>(std::move(done))] {
                auto* job = start_job<QKeychain::WritePasswordJob>(target, user);
                job->setBinaryData(QByteArray::fromStdString(secret));
                QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) {
                    base::Result<void> result;
                    if (finished->error() != QKeychain::NoError)
                        result = std::unexpected(job_error(*finished, "writing"));
                    done(std::move(result));
                });
                job->start();
            });
    }

    void remove(const std::string& target, Done done) override {
        KeychainThread::get().run([target, done = on_main<base::Result<void>>(std::move(done))] {
            auto* job = start_job<QKeychain::DeletePasswordJob>(target, kUser);
            QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) {
                // Nothing to delete is what deleting wants.
                base::Result<void> result;
                if (finished->error() != QKeychain::NoError && finished->error() != QKeychain::EntryNotFound)
                    result = std::unexpected(job_error(*finished, "deleting"));
                done(std::move(result));
            });
            job->start();
        });
    }

private:
    static constexpr const char* kUser = "tavix";
};

}  // namespace

std::shared_ptr<Keychain> system_keychain() {
    return std::make_shared<SystemKeychain>();
}

}  // namespace feature_account
