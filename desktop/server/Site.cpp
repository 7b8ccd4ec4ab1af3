/*
 * Maps each request to a reply, by method and then by exact path, except that pictures share a
 * folder prefix. A score post is parsed, recorded in the ScoreBook and answered in JSON with the
 * player's key. The registration page then finds that game again by the same form's key and
 * points, so the post has to come first. The other GET paths give pages from pages:: or image
 * files. Errors from the score list are caught in answer alone.
 */
#include "desktop/server/Site.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "desktop/server/Pages.h"
#include "desktop/server/ScoreForm.h"
#include "engine/Log.h"

namespace desktop {
namespace {

constexpr std::string_view SCORE_POST_PATH = "/ozzu/score/getMyRank.do";
constexpr std::string_view REGISTRATION_PATH = "/ozzu/score/scoreReg.do";
constexpr std::string_view SCORE_LIST_PATH = "/ozzu/score/scoreList.do";
constexpr std::string_view BOARD_PATH = "/ozzu/bbs/ozzuFree/bbmList.do";
constexpr std::string_view PICTURE_FOLDER = "/pictures/";

// Neither length may be less than the three medals: pages::vacantRows goes by the number of rows
// it is given, so with two leaders it would show bronze as vacant even if a third game had won it.
constexpr int SCORE_LIST_LENGTH = 20;
constexpr int LEADERS_BESIDE_A_RESULT = 3;

constexpr const char* JSON_TYPE = "application/json";

WebReply page(const Html& html, HttpStatus status = HttpStatus::Ok) {
    return {status, "text/html; charset=utf-8", html.markup()};
}

WebReply notFound() {
    return page(pages::notice("Nothing here", "This path leads out of the garden."),
                HttpStatus::NotFound);
}

/// The key is one of our own, all hexadecimal digits, so it needs no escaping.
WebReply postAccepted(const std::string& key) {
    return {HttpStatus::Ok, JSON_TYPE,
            R"({"resultVo":{"completeYn":"Y","resultCd":"1","resultData":{"userKey":")" + key +
                R"("}}})"};
}

WebReply postRefused(HttpStatus status) {
    return {status, JSON_TYPE, R"({"resultVo":{"completeYn":"N","resultCd":"0"}})"};
}

}  // namespace

Site::Site(const std::filesystem::path& dataDir, std::filesystem::path assetDir)
    : m_scores(dataDir / "scores.db"), m_assetDir(std::move(assetDir)) {}

WebReply Site::answer(const WebRequest& request) {
    try {
        return request.isPost ? answerPost(request) : answerGet(request);
    } catch (const std::runtime_error& error) {
        // Failures to create the folder arrive here as well, since
        // std::filesystem::filesystem_error is a std::runtime_error. The reply keeps to the kind
        // that the request expects, JSON for a post and a page otherwise.
        engine::logError("cannot use the score list: %s", error.what());
        if (request.isPost) return postRefused(HttpStatus::ServerError);
        return page(pages::notice("Clouds tonight", "The scores cannot be read just now."),
                    HttpStatus::ServerError);
    }
}

WebReply Site::answerPost(const WebRequest& request) {
    if (request.path != SCORE_POST_PATH) return postRefused(HttpStatus::NotFound);
    const std::optional<ScoreForm> form = ScoreForm::parse(request.fields);
    if (!form) return postRefused(HttpStatus::BadRequest);
    return postAccepted(m_scores.record(form->userKey, form->points));
}

WebReply Site::answerGet(const WebRequest& request) {
    const std::string_view path = request.path;
    if (path == "/") return page(pages::home());
    if (path == REGISTRATION_PATH) return registration(request.fields);
    if (path == SCORE_LIST_PATH) return page(pages::scoreList(m_scores.best(SCORE_LIST_LENGTH)));
    if (path == BOARD_PATH) return page(pages::guide());
    if (path == STORE_PATH) return page(pages::store());
    if (path.starts_with(PICTURE_FOLDER)) return picture(path.substr(PICTURE_FOLDER.size()));
    return notFound();
}

// The post has recorded the game already; this page only looks it up, however often it is loaded.
WebReply Site::registration(const FormFields& fields) {
    const std::optional<ScoreForm> form = ScoreForm::parse(fields);
    const std::optional<Score> score =
        form ? m_scores.find(form->userKey, form->points) : std::nullopt;
    if (!score) {
        // A malformed form is a bad request; a sound one whose game was never recorded, or has
        // since been pushed out, is not found.
        return page(pages::notice("No such game", "These points are not in the score list."),
                    form ? HttpStatus::NotFound : HttpStatus::BadRequest);
    }
    return page(
        pages::result(*score, m_scores.gameCount(), m_scores.best(LEADERS_BESIDE_A_RESULT)));
}

WebReply Site::picture(std::string_view name) const {
    // This has to come before the path is joined, because an absolute name would replace
    // m_assetDir and one with ".." would lead out of it.
    if (!pages::showsPicture(name)) return notFound();
    std::ifstream file(m_assetDir / name, std::ios::binary);
    if (!file) return notFound();
    return {HttpStatus::Ok, "image/png", {std::istreambuf_iterator<char>(file), {}}};
}

}  // namespace desktop
