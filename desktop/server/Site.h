#pragma once

#include <filesystem>
#include <string_view>

#include "desktop/server/ScoreBook.h"
#include "desktop/server/WebRequest.h"

namespace desktop {

/// What the local server answers at each of its addresses.
class Site {
public:
    static constexpr std::string_view STORE_PATH = "/store/details";

    Site(const std::filesystem::path& dataDir, std::filesystem::path assetDir);

    /// Any thread may call it.
    WebReply answer(const WebRequest& request);

private:
    WebReply answerPost(const WebRequest& request);
    WebReply answerGet(const WebRequest& request);
    WebReply registration(const FormFields& fields);
    [[nodiscard]] WebReply picture(std::string_view name) const;

    ScoreBook m_scores;
    std::filesystem::path m_assetDir;
};

}  // namespace desktop
