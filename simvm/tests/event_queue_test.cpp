#include "platform/key_state.h"
#include "platform/sleep_time.h"
#include "platform/worker_thread.h"
#include "simvm/event_queue.h"
#include "simvm/sim_window.h"
#include "simvm/tests/machine_fixture.h"

#include <cstring>

namespace {

class EventQueueTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        QueueInit();
        QueueReset();
        KeyBufferReset();
        key_state_reset();
    }
    // As the LCD companion sends them to the "Sim" window.
    void Send(uint32_t message, uint32_t wparam, uint32_t lparam = 0) {
        SimWindowProc(WindowMessage{message, wparam, lparam, {}});
    }
    void Type(const std::string& bytes) {
        for (unsigned char c : bytes)
            Send(kImeCharacter, c);
    }
    uint32_t Service(void (*service)(uint32_t), uint32_t r7 = 0) {
        Machine.R[7] = r7;
        service(0);
        return Machine.R[7];
    }
};

TEST_F(EventQueueTest, ReadLineHandlesEscapeDoubleBytesAndLongLines) {
    uint8_t line[kLineSize];
    Type("12\x1b"
         "3\r");
    ReadLine(line);
    EXPECT_STREQ(reinterpret_cast<char*>(line), "3");
    EXPECT_EQ(m_console.Text(), "12\n" + ConsoleText("重新输入:") + "3\r");

    // A double-byte character is written once, when both halves are there.
    m_console.writes.clear();
    Type(ConsoleText("中") + "\r");
    ReadLine(line);
    EXPECT_EQ(reinterpret_cast<char*>(line), ConsoleText("中"));
    EXPECT_EQ(m_console.writes, (std::vector<std::string>{ConsoleText("中"), "\r"}));

    // Only 255 bytes are kept; the rest of the line is read and dropped. The
    // line is longer than the queue, so it is typed as the reader goes.
    std::string typing = std::string(300, 'x') + "\r" + "next\r";
    size_t next = 0;
    QueueFeeder previous = SetQueueFeeder([&](bool) {
        if (QueueInputCount() == 0 && next < typing.size())
            Send(kImeCharacter, uint8_t(typing[next++]));
        return true;
    });
    ReadLine(line);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(line)), 255u);
    ReadLine(line);
    SetQueueFeeder(std::move(previous));
    EXPECT_STREQ(reinterpret_cast<char*>(line), "next");
}

TEST_F(EventQueueTest, CharactersComeFromTheImeMessageAndOtherEventsAreSkipped) {
    Send(kKeyDown, 'A');
    Send(kTimer, 1);
    Send(kImeCharacter, 65);
    EXPECT_EQ(ReadChar(), 65);
    EXPECT_EQ(m_console.Text(), "A");
    Type("42\r-7x\r\r");
    EXPECT_EQ(Service(ServiceReadInteger, 5), 42u);
    EXPECT_EQ(Service(ServiceReadInteger, 5), uint32_t(-7));
    EXPECT_EQ(Service(ServiceReadInteger, 5), 5u); // nothing to parse
    Type("1.5\rno\r");
    float f;
    uint32_t bits = Service(ServiceReadFloat);
    std::memcpy(&f, &bits, 4);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(Service(ServiceReadFloat, 9), 9u);
}

TEST_F(EventQueueTest, WaitForKeyOrClickTakesKeyUpsAndLeftClicks) {
    Send(kKeyDown, 'A');
    Send(kLeftButtonUp, 0, 5);
    Send(kKeyUp, 0x141);
    EXPECT_EQ(Service(ServiceWaitKeyOrClick), 0x41u);
    Send(kKeyDown, 'B');
    Send(kLeftButtonDown, 1, 20 * 65536 + 10);
    EXPECT_EQ(Service(ServiceWaitKeyOrClick), (20u * 65536 + 10) | 0x80000000u);
}

TEST_F(EventQueueTest, NextKeyPollsAndF2StaysPressed) {
    Send(kTimer, 1);
    EXPECT_EQ(Service(ServiceNextKey, 7), 0u); // only a tick
    Send(kKeyDown, kKeyF2);
    EXPECT_EQ(Service(ServiceNextKey), 113u);
    Send(kTimer, 1); // behind the repeated F2
    EXPECT_EQ(Service(ServiceNextKey), 113u);
    EXPECT_EQ(Service(ServiceNextKey), 0u); // the tick
    EXPECT_EQ(Service(ServiceNextKey), 113u);
    EXPECT_EQ(Service(ServiceNextKey), 113u);
}

TEST_F(EventQueueTest, FullQueueAndKeyBufferLoseWhatDoesNotFit) {
    // Ticks while one is unread add nothing, so a program that leaves them
    // unread (it waits for input) keeps every key typed meanwhile.
    for (int i = 0; i < 250; ++i) {
        QueuePut(kTimer, 1, 0);
        if (i % 10 == 0) QueuePut(kKeyDown, uint32_t(i), 0);
    }
    EXPECT_EQ(QueueInputCount(), 25);
    Event event;
    int keys = 0, ticks = 0;
    while (QueueInputCount() > 0 && QueueGet(event))
        (event.Message == kTimer ? ticks : keys) += 1;
    EXPECT_EQ(keys, 25);
    EXPECT_EQ(ticks, 1);
    QueueReset();

    // A full queue keeps its 99 unread events and drops what comes on top,
    // instead of writing over them until it looks empty.
    for (int i = 0; i < 100; ++i)
        QueuePut(kKeyDown, uint32_t(i), 0);
    EXPECT_EQ(QueueInputCount(), 99);
    QueuePut(kKeyDown, 7, 0);
    ASSERT_TRUE(QueueGet(event));
    EXPECT_EQ(event.WParam, 0u); // the oldest, kept
    for (int i = 0; i < 600; ++i)
        KeyBufferPut(uint8_t(i % 200 + 1));
    int taken = 0;
    while (KeyBufferGet())
        ++taken;
    EXPECT_EQ(taken, 499);
}

// Service 28: a program timer's wait ends when its tick is due on the
// millisecond clock the program reads, or when input comes; ticks are no input.
TEST_F(EventQueueTest, WaitInputEndsAtTheDeadlineOrAtInput) {
    Send(kTimer, 1);
    Machine.R[6] = 0;
    EXPECT_EQ(Service(ServiceWaitInput, kWaitForever), 0u); // only a look
    const uint32_t start = tick_count_milliseconds();
    EXPECT_FALSE(WaitInput(20, true));
    EXPECT_GE(tick_count_milliseconds() - start, 20u);

    start_worker_thread([] {
        sleep_milliseconds(10);
        QueuePut(kKeyDown, 'A', 0);
    });
    Machine.R[6] = 1;
    EXPECT_EQ(Service(ServiceWaitInput, kWaitForever), 1u);
}

TEST_F(EventQueueTest, KeyHeldFollowsTheKeyMessages) {
    Send(kKeyDown, 'A');
    Send(kKeyDown, 0x26);
    EXPECT_EQ(Service(ServiceKeyHeld, 'a'), 1u);
    EXPECT_EQ(Service(ServiceKeyHeld, 'A'), 1u);
    EXPECT_EQ(Service(ServiceKeyHeld, 38), 1u);
    EXPECT_EQ(Service(ServiceKeyHeld, 'b'), 0u);
    EXPECT_EQ(Service(ServiceKeyHeld, 200), 0u); // outside the table
    Send(kKeyUp, 'A');
    EXPECT_EQ(Service(ServiceKeyHeld, 'a'), 0u);
}

} // namespace
