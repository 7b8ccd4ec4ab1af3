#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/HttpTransport.h"

namespace desktop {

class LoopbackServer;
class Site;

/// Stands in for the maker's score server, web board and store, for this machine alone.
/// It serves from its construction to its destruction, which waits for no visitor.
class LocalServer {
public:
    /// Scores are kept in `dataDir`; the pages' pictures come from `assetDir`.
    /// Throws `std::runtime_error` if no port can be had.
    LocalServer(const std::filesystem::path& dataDir, const std::filesystem::path& assetDir);
    ~LocalServer();

    /// "http://127.0.0.1:PORT": the root of both the score server and the board.
    [[nodiscard]] std::string root() const;

    /// The store's details page, without its query.
    [[nodiscard]] std::string storePage() const;

    /// Gives a post to this server the secret without which it refuses any, and leaves every
    /// other request as it is, so that the secret goes to no other server.
    void sign(engine::HttpRequest& request) const;

private:
    std::unique_ptr<Site> m_site;
    std::unique_ptr<LoopbackServer> m_server;
};

}  // namespace desktop
