#include <qt6keychain/keychain.h>

#include "feature_account/keychain.h"

namespace feature_account {
namespace {

base::Error job_error(const QKeychain::Job& job, const char* what) {
    return base::Error(what, base::Error(job.errorString().toStdString()));
}

template <typename JobType>
JobType* start_job(const std::string& target, const std::string& user) {
    auto* job = new JobType(QString::fromStdString(target));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(user));
    return job;
}

class SystemKeychain final : public Keychain {
public:
    void read(const std::string& target, ReadDone done) override {
        auto* job = start_job<QKeychain::ReadPasswordJob>(target, kUser);
        QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
            auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
            if (reader->error() == QKeychain::EntryNotFound) return done(std::optional<StoredEntry>());
            if (reader->error() != QKeychain::NoError) return done(std::unexpected(job_error(*reader, "reading")));
            const QByteArray secret = reader->binaryData();
            done(std::optional<StoredEntry>(StoredEntry{reader->key().toStdString(), secret.toStdString()}));
        });
        job->start();
    }

    void write(const std::string& target, const std::string& user, const std::string& secret, Done done) override {
        auto* job = start_job<QKeychain::WritePasswordJob>(target, user);
        job->setBinaryData(QByteArray::fromStdString(secret));
        QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
            if (finished->error() != QKeychain::NoError) return done(std::unexpected(job_error(*finished, "writing")));
            done({});
        });
        job->start();
    }

    void remove(const std::string& target, Done done) override {
        auto* job = start_job<QKeychain::DeletePasswordJob>(target, kUser);
        QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
            // Nothing to delete is what deleting wants.
            if (finished->error() != QKeychain::NoError && finished->error() != QKeychain::EntryNotFound)
                return done(std::unexpected(job_error(*finished, "deleting")));
            done({});
        });
        job->start();
    }

private:
    static constexpr const char* kUser = "tavix";
};

}  // namespace

std::shared_ptr<Keychain> system_keychain() { return std::make_shared<SystemKeychain>(); }

}  // namespace feature_account
