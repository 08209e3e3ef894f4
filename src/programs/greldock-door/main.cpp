/*
 * Starts the door program: it gathers the native host objects into one DoorHost, parses the
 * arguments and either answers at once or passes the host and the options to runDoor. Help and
 * version go to standard output and end with 0. A wrong command passes two checks before its
 * message may reach standard error, and ends with doorWrongArgument whichever way it goes.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_options.h"
#include "door/door_run.h"
#include "door/wrong_command.h"
#include "platform/host_clock.h"
#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "platform/shared_directory.h"

namespace {

// Printed straight behind doorUsage, so it begins with the description and not with a usage line.
// The default wait, the accepted line counts and the exit statuses are spelled out by hand: a
// change to any of them in the code has to be made here too.
constexpr std::string_view help =
    "Runs greldock for the caller on the line from the drop file a BBS writes:\n"
    "TRIBBS.SYS (CR LF, LF or CR line ends, 19 or 20 lines), DOOR.SYS (31 or 52\n"
    "lines) or DOOR32.SYS. Run it where and as the BBS would run greldock (same\n"
    "GRELDOCK_DRIVE_<L> variables, same working directory). It reads greldock's\n"
    "configuration for bbsPath, writes the classic TRIBBS.SYS there under a lock on\n"
    "that directory, and runs greldock's notice run in this process.\n"
    "  --format tribbs|door|door32  the drop file's form (else from its name, then\n"
    "                               from its content)\n"
    "  --screen FILE    append greldock's screen and this program's messages to\n"
    "                   FILE (else standard error); nothing is ever written to\n"
    "                   standard output, nor with --screen to standard error\n"
    "  --history FILE   append each notice written to FILE, after a line with the\n"
    "                   time, the node and the user number\n"
    "  --wait SECONDS   how long to wait for another node's lock (default 30)\n"
    "  --node N         the node number, put in place of {node} in DROPFILE and the\n"
    "                   files above; a NODE after DROPFILE says the same, and a\n"
    "                   SOCKET after it (a board such as Magicka appends both) is\n"
    "                   ignored\n"
    "A wrong command line is reported in the --screen file when it names one.\n"
    "Exit status: 0 a normal end or no user to process, 1 a stage failed (greldock's\n"
    "trap exit), 2 a wrong argument, 3 an untrapped failure, 4 the drop file cannot\n"
    "be read, converted or put in place (nothing written), 5 a lock stayed held\n"
    "longer than --wait (another node's: nothing written; a written file's: the run\n"
    "stopped there).\n";

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<greldock::HostFiles> hostFiles = greldock::nativeFiles();
    greldock::HostFiles& files = *hostFiles;
    const std::unique_ptr<greldock::HostEnvironment> environment = greldock::nativeEnvironment();
    const std::unique_ptr<greldock::SharedDirectory> directories =
        greldock::nativeSharedDirectory();
    const std::unique_ptr<greldock::HostProcess> hostProcess = greldock::nativeProcess();
    greldock::HostProcess& process = *hostProcess;
    const std::vector<std::string> spelled = greldock::programArguments(argc, argv);
    // Views into spelled, not copies. They are used again after parsing, when a wrong command is
    // logged, so spelled has to outlive the switch below.
    std::vector<std::string_view> arguments(spelled.begin(), spelled.end());
    greldock::DoorCommand command = greldock::parseDoorCommand(arguments);
    const std::unique_ptr<greldock::HostClock> clock = greldock::nativeClock();
    // The host is built before the switch because the wrong-command branch needs it as well as the
    // run. Its message function keeps a reference to process, so process must live until the last
    // message is written.
    greldock::DoorHost host{
        files, *environment, *directories, process, *clock, [&process](std::string_view line) {
            // The prefix and the line end are added here, so a caller passes the bare message.
            process.writeError(std::string(greldock::doorMessagePrefix) + std::string(line) + "\n");
        }};
    switch (command.kind) {
        case greldock::DoorCommand::Kind::Help:
            process.writeOutput(std::string(greldock::doorUsage) + std::string(help));
            return 0;
        case greldock::DoorCommand::Kind::Version:
            process.writeOutput("greldock-door " GRELDOCK_VERSION "\n");
            return 0;
        case greldock::DoorCommand::Kind::Wrong:
            // This is asked before anything is logged: on a refusal the program ends without
            // calling logWrongCommand, which is handed the host and could otherwise act on the
            // arguments.
            if (greldock::refusesElevatedRun(host))
                return greldock::doorWrongArgument;
            // Standard error gets the refusal and the usage only when logWrongCommand returns
            // false, so a message it has taken care of is not given twice.
            if (!greldock::logWrongCommand(host, command, arguments))
                process.writeError("greldock-door: " + command.refusal + "\n" +
                                   std::string(greldock::doorUsage));
            return greldock::doorWrongArgument;
        case greldock::DoorCommand::Kind::Run:
            break;
    }
    return greldock::runDoor(host, command.options);
}
