/*
 * Turns C++ calls into register calls on the IPX/SPX driver's far entry point. IpxInit must run
 * first on each machine: until it has found the entry, the calls that need it give IPX_NOT_LOADED.
 * Small buffers pass through the transfer buffer, but control blocks and what they point at must
 * already lie in real-mode memory. Sends, listens and connects finish later, which callers learn
 * from IpxEcbInUse and IpxEcbCompletion.
 */
#include "netware/ipx.h"

#include "netware/nwbytes.h"
#include "platform/dosmem.h"
#include "platform/machine.h"

namespace {

// The entry point IpxInit found, per machine; 0 for none.
struct IpxMachineState {
  pc::RealPtr entry = 0;
};

// A reference, so that IpxInit can store through it.
pc::RealPtr& Entry() { return pc::CurrentMachine().State<IpxMachineState>().entry; }

// Calls function bx at the entry with the other registers as given.
void Call(uint16_t bx, pc::Regs& r) {
  r.bx = bx;
  pc::FarCall(Entry(), r);
}

// The driver takes its block or buffer in ES:SI.
void PointAt(pc::Regs& r, pc::RealPtr block) {
  r.es = pc::RealSegment(block);
  r.si = pc::RealOffset(block);
}

// Small buffers the calls hand to IPX, in the transfer buffer.
pc::RealPtr Scratch(uint16_t offset) { return pc::TransferBuffer().address + offset; }

}  // namespace

// Clears the block first, so fields such as the immediate address must be set afterwards, and a
// block IPX still owns must not be passed.
void IpxEcbSetup(pc::RealPtr ecb, uint16_t socket, std::initializer_list<IpxFragment> fragments) {
  pc::Memory& m = pc::Mem();
  const uint16_t count = static_cast<uint16_t>(fragments.size());
  m.Fill(pc::RealToPhysical(ecb), 0, EcbSize(count));
  const IpxEcbView v(m, ecb);
  v.Set<IpxEcbLayout::Socket>(socket);
  v.Set<IpxEcbLayout::FragmentCount>(count);
  const pc::RealPtr list = ecb + IpxEcbLayout::kFragments;
  uint32_t i = 0;
  for (const IpxFragment& fragment : fragments) {
    const IpxFragmentView f = pc::TableEntry<IpxFragmentLayout>(m, list, i++);
    f.Set<IpxFragmentLayout::Address>(fragment.address);
    f.Set<IpxFragmentLayout::Size>(fragment.size);
  }
}

uint8_t IpxEcbInUse(pc::RealPtr ecb) {
  return IpxEcbView(pc::Mem(), ecb).Get<IpxEcbLayout::InUse>();
}

// Tells the outcome only once IpxEcbInUse gives 0.
uint8_t IpxEcbCompletion(pc::RealPtr ecb) {
  return IpxEcbView(pc::Mem(), ecb).Get<IpxEcbLayout::Completion>();
}

int16_t IpxInit() {
  pc::Regs r;
  r.ax = 0x7A00;
  pc::Int86(0x2F, r);
  pc::RealPtr& entry = Entry();
  // AL = FFh means the driver is there, with its entry in ES:DI; otherwise an entry found earlier
  // is cleared.
  entry = r.al() == 0xFF ? pc::RealMake(r.es, r.di) : 0;
  return entry != 0 ? 0 : IPX_NOT_LOADED;
}

int16_t IpxSocketOpen(uint8_t longevity, uint16_t* socket) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  r.set_al(longevity);
  // DX carries the socket high byte first in memory, so 0456h goes in as 5604h. On failure *socket
  // is left alone.
  r.dx = nwbytes::Swap16(*socket);
  Call(0x00, r);
  if (r.al() == 0) *socket = nwbytes::Swap16(r.dx);
  return r.al();
}

int16_t IpxSocketClose(uint16_t socket) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  r.dx = nwbytes::Swap16(socket);
  Call(0x01, r);
  return 0;
}

int16_t IpxLocalTarget(const uint8_t* address, uint8_t* immediate, uint16_t* transport_time) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  const pc::RealPtr in = Scratch(0);
  // Past the 12 address bytes at offset 0, so input and output do not overlap.
  const pc::RealPtr out = Scratch(16);
  pc::Mem().WriteBlock(pc::RealToPhysical(in), address, 12);
  pc::Regs r;
  PointAt(r, in);
  // Only the offset is set: the output shares the ES that PointAt loaded for the input.
  r.di = pc::RealOffset(out);
  Call(0x02, r);
  // Copied whatever AL says, so immediate means something only when 0 is returned.
  pc::Mem().ReadBlock(pc::RealToPhysical(out), immediate, 6);
  if (transport_time != nullptr) *transport_time = r.cx;
  return r.al();
}

int16_t IpxPacketSend(pc::RealPtr ecb) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  PointAt(r, ecb);
  Call(0x03, r);
  // 0 means only that the block was handed over; whether the packet went out is in its completion
  // code.
  return 0;
}

int16_t IpxPacketListen(pc::RealPtr ecb) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  PointAt(r, ecb);
  Call(0x04, r);
  return r.al();
}

uint16_t IpxIntervalMarker() {
  // Without a driver the marker stands still, so a time limit measured with it would never run
  // out.
  if (Entry() == 0) return static_cast<uint16_t>(IPX_NOT_LOADED);
  pc::Regs r;
  Call(0x08, r);
  return r.ax;
}

int16_t IpxInternetAddress(uint8_t* address) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  const pc::RealPtr out = Scratch(0);
  pc::Regs r;
  PointAt(r, out);
  Call(0x09, r);
  // 4 network bytes and 6 node bytes, with no socket.
  pc::Mem().ReadBlock(pc::RealToPhysical(out), address, 10);
  return 0;
}

// Polling loops must call this, as it gives the driver time to finish the work they wait for.
int16_t IpxRelinquish() {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  Call(0x0A, r);
  return 0;
}

int16_t SpxConnect(uint8_t retry_count, uint8_t watchdog, pc::RealPtr ecb, uint16_t* connection) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  // The retry count goes in AL, the watchdog flag in AH.
  r.ax = pc::Regs::Join(watchdog, retry_count);
  PointAt(r, ecb);
  Call(0x11, r);
  if (connection != nullptr) *connection = r.dx;
  return r.al();
}

int16_t SpxDisconnect(uint16_t connection, pc::RealPtr ecb) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  // Connection IDs go through DX unswapped, unlike socket numbers.
  r.dx = connection;
  PointAt(r, ecb);
  Call(0x13, r);
  return 0;
}

int16_t SpxConnectionStatus(uint16_t connection, uint8_t* status) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  const pc::RealPtr out = Scratch(0);
  pc::Regs r;
  r.dx = connection;
  PointAt(r, out);
  Call(0x15, r);
  // The status is copied even when AL reports no such connection, so callers check the result
  // first.
  pc::Mem().ReadBlock(pc::RealToPhysical(out), status, SpxStatusLayout::kSize);
  return r.al();
}

int16_t SpxSequencedSend(uint16_t connection, pc::RealPtr ecb) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  r.dx = connection;
  PointAt(r, ecb);
  Call(0x16, r);
  return 0;
}

int16_t SpxSequencedListen(pc::RealPtr ecb) {
  if (Entry() == 0) return IPX_NOT_LOADED;
  pc::Regs r;
  PointAt(r, ecb);
  Call(0x17, r);
  return 0;
}
