// The business profile file with arbitrary content: loading never crashes, stops at the first
// value of the wrong type with a reason, and a profile that loads saves and loads back the same.

#include "fuzz_support.h"
#include "storage/business_profile.h"
#include "storage/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    const QString path = scratch.put(kProfileFileName, fuzz_bytes(data, size));
    const JsonReadResult read = read_json_file(path);
    if (!read.ok()) {
        FUZZ_CHECK(read.status == JsonReadStatus::not_json);
        FUZZ_CHECK(!read.error.isEmpty());
        return 0;
    }
    const ProfileRead profile = business_profile_from_json(read.value);
    FUZZ_CHECK(profile.fields_read >= 0 && profile.fields_read <= kProfileFieldCount);
    if (!profile.ok()) {
        FUZZ_CHECK(profile.fields_read < kProfileFieldCount);
        return 0;
    }
    FUZZ_CHECK(profile.fields_read == kProfileFieldCount);

    const Json saved = business_profile_json(profile.profile);
    const JsonReadResult reread = parse_json_bytes(json_file_bytes(saved));
    FUZZ_CHECK(reread.ok());
    const ProfileRead again = business_profile_from_json(reread.value);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.profile == profile.profile);
    return 0;
}
