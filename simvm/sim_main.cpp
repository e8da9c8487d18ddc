#include "simvm/sim_main.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "simvm/console.h"
#include "simvm/event_queue.h"
#include "simvm/lcd_link.h"
#include "simvm/machine.h"
#include "simvm/machine_loop.h"
#include "simvm/mem_vct.h"
#include "simvm/program_file.h"
#include "simvm/sim_window.h"

SimRunState SimRun;

void RunMachineThread() {
    KeyBufferReset();
    QueueReset();
    ConsoleSetup(0, 0, 320, 240, nullptr);
    StartTick();
    const std::string path =
        SimRun.ProgramPath.empty() ? native_path("..\\Quillo\\test.bin") : SimRun.ProgramPath;
    if (LoadProgram(path)) {
        RunMachine(); // ends with the end message on the console
        SimRun.Fault = Machine.Fault;
        SimRun.FaultOffset = Machine.FaultOffset;
        if (SimRun.WaitAtEnd) {
            WaitingForInput waiting;
            Event event;
            while (QueueGet(event) && event.Message != kKeyDown &&
                   event.Message != kLeftButtonDown) {
            }
        }
    } else {
        show_message_box("载入程序代码失败!", "错误");
        SimRun.Status = 1;
    }
    SimRun.Ended = true;
    StopTick();
    ReleaseMachine();
    SimRun.Finished = true;
    CloseSimWindow();
}

int SimMain() {
    if (!StartSoundCompanion()) {
        show_message_box("Can not call Snd Proc!");
        return 1;
    }
    if (!LcdVctInit()) {
        show_message_box("LCD VCT initialize error!");
        SendToSound(kCloseMessage, 0, 0); // no simulator to keep it company
        return 1;
    }
    if (!MemVctInit()) {
        show_message_box("MEM VCT initialize error!");
        SendToLcd(kCloseMessage, 0, 0);
        SendToSound(kCloseMessage, 0, 0);
        return 1;
    }
    QueueInit();
    if (!CreateSimWindow(RunMachineThread)) return 1;
    RunSimWindow();
    // Closed from outside while the program still runs: the process ends with
    // the machine thread where it is, so nothing is released under its feet.
    if (!SimRun.Finished) return 0;
    MemVctRelease();
    LcdVctRelease();
    return 0;
}
