#pragma once

#include <string>

// Where the game goes on the web.
namespace game::addresses {

/// The five fields that report a free-mode game, with the stored user key.
std::string scoreForm(int points);

std::string sitePage();
std::string scorePost();
/// Holds the user key.
std::string registrationPage(int points);
std::string scoreListPage();
std::string boardPage();
std::string storePage();

/// An address as it may be logged: its query can hold the user key.
std::string withoutQuery(const std::string& url);

}  // namespace game::addresses
