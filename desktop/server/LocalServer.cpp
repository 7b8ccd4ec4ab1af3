#include "desktop/server/LocalServer.h"

#include "desktop/server/LoopbackServer.h"
#include "desktop/server/Site.h"

namespace desktop {

LocalServer::LocalServer(const std::filesystem::path& dataDir,
                         const std::filesystem::path& assetDir)
    : m_site(std::make_unique<Site>(dataDir, assetDir)),
      m_server(std::make_unique<LoopbackServer>(
          [site = m_site.get()](const WebRequest& request) { return site->answer(request); })) {}

LocalServer::~LocalServer() = default;

std::string LocalServer::root() const { return m_server->root(); }

std::string LocalServer::storePage() const { return root().append(Site::STORE_PATH); }

void LocalServer::sign(engine::HttpRequest& request) const {
    // The root names the scheme, the address and the port, so whatever follows it and a "/" is
    // on this server; and the transport reaches this machine without a proxy.
    if (request.type == engine::HttpRequest::Type::Post && request.url.starts_with(root() + "/")) {
        request.headers.push_back(std::string(LoopbackServer::SECRET_HEADER) + ": " +
                                  m_server->secret());
    }
}

}  // namespace desktop
