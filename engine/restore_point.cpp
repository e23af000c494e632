#include "engine/restore_point.h"

namespace vorlisk {

namespace {

constexpr std::uint32_t kRegDword = 4;

// Sets the creation frequency to 0 for as long as it lives, then puts back what was there: the same
// type and bytes, or no value, or no key when the key was made for it.
class ZeroCreationFrequency {
public:
    explicit ZeroCreationFrequency(MachineRegistry& registry)
        : registry_(registry), before_(registry.Read(kSystemRestoreKey, kCreationFrequencyValue)) {
        // What cannot be read cannot be put back: then it is left alone.
        if (before_.state != ValueRead::State::Unreadable)
            registry_.Write(kSystemRestoreKey, kCreationFrequencyValue, StoredValue{kRegDword, {0, 0, 0, 0}});
    }
    ~ZeroCreationFrequency() {
        try {
            switch (before_.state) {
            case ValueRead::State::Present:
                registry_.Write(kSystemRestoreKey, kCreationFrequencyValue, before_.value);
                break;
            case ValueRead::State::ValueMissing:
                registry_.DeleteValue(kSystemRestoreKey, kCreationFrequencyValue);
                break;
            case ValueRead::State::KeyMissing:
                registry_.DeleteValue(kSystemRestoreKey, kCreationFrequencyValue);
                // Kept when the service has meanwhile stored something of its own there.
                registry_.DeleteKeyIfEmpty(kSystemRestoreKey);
                break;
            case ValueRead::State::Unreadable: break;
            }
        } catch (...) {
            // A destructor must not throw; there is nothing more to be done then.
        }
    }
    ZeroCreationFrequency(const ZeroCreationFrequency&) = delete;
    ZeroCreationFrequency& operator=(const ZeroCreationFrequency&) = delete;

private:
    MachineRegistry& registry_;
    const ValueRead before_;
};

}  // namespace

RestorePoint::~RestorePoint() {
    if (client_) client_->End(sequence_);
}

std::optional<RestorePoint> CreateRestorePoint(RestorePointClient& client, MachineRegistry& registry) {
    std::optional<std::int64_t> sequence;
    {
        ZeroCreationFrequency frequency(registry);
        sequence = client.Begin();
    }
    if (!sequence) return std::nullopt;
    return std::optional<RestorePoint>(std::in_place, client, *sequence);
}

bool RunInRestorePoint(RestorePointClient& client, MachineRegistry& registry,
                       const std::function<bool()>& continueWithout, const std::function<void()>& run) {
    const std::optional<RestorePoint> point = CreateRestorePoint(client, registry);
    if (!point && !continueWithout()) return false;
    run();
    return true;
}

}  // namespace vorlisk
