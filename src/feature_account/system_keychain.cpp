#include <qt6keychain/keychain.h>

#include "feature_account/keychain.h"
#include "framework/update.h"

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
                framework::update([&] { done(std::move(result)); });
            });
        job->start();
    }

    void write(const std::string& target, const std::string& user, const std::string& secret,
               Done done) override {
        auto* job = start_job<QKeychain::WritePasswordJob>(target, user);
        job->setBinaryData(QByteArray::fromStdString(secret));
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [done = std::move(done)](QKeychain::Job* finished) {
                             base::Result<void> result;
                             if (finished->error() != QKeychain::NoError)
                                 result = std::unexpected(job_error(*finished, "writing"));
                             framework::update([&] { done(std::move(result)); });
                         });
        job->start();
    }

    void remove(const std::string& target, Done done) override {
        auto* job = start_job<QKeychain::DeletePasswordJob>(target, kUser);
        QObject::connect(
            job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
                // Nothing to delete is what deleting wants.
                base::Result<void> result;
                if (finished->error() != QKeychain::NoError && finished->error() != QKeychain::EntryNotFound)
                    result = std::unexpected(job_error(*finished, "deleting"));
                framework::update([&] { done(std::move(result)); });
            });
        job->start();
    }

private:
    static constexpr const char* kUser = "tavix";
};

}  // namespace

std::shared_ptr<Keychain> system_keychain() {
    return std::make_shared<SystemKeychain>();
}

}  // namespace feature_account
