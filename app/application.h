#pragma once

// What ties the libraries into one client: the screens the shell opens by name and the chat
// socket behind the shell's open and close. Idempotent; the executable, tests and tools call it
// before the first screen is built.
namespace Application {
void registerScreens();
}
