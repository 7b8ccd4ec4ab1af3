/*
 * Remembers the application made last, so that instance() can find it.
 */
#include "engine/Application.h"

namespace engine {
namespace {

Application* registered = nullptr;

}  // namespace

Application::Application() { registered = this; }

Application::~Application() {
    // An older application must not unregister a newer one.
    if (registered == this) registered = nullptr;
}

Application* Application::instance() { return registered; }

}  // namespace engine
