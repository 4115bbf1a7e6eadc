#!/usr/bin/env python3
"""A TCP relay in front of the test server that can play a bad link.

  link_proxy.py --listen PORT --to HOST:PORT [--cut-after N] [--rtt-ms D]

--cut-after N  on each connection, the client's (N+1)th query packet is not relayed: both
               sides are closed at once, as if the link died just before that statement.
--rtt-ms D     every chunk waits D/2 ms each way: a slow link on loopback.
Prints "ready" on stdout once it listens.
"""
import argparse
import asyncio
import sys

COM_QUERY = 0x03


async def relay(reader, writer, delay, watch, state):
    buf = b""
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            if watch is not None:
                buf += data
                out = b""
                # Walk whole client packets: 3-byte length, sequence byte, payload.
                while len(buf) >= 4:
                    size = int.from_bytes(buf[:3], "little")
                    if len(buf) < 4 + size:
                        break
                    packet, buf = buf[: 4 + size], buf[4 + size :]
                    if size > 0 and packet[4] == COM_QUERY:
                        state["queries"] += 1
                        if state["queries"] > watch:
                            state["cut"] = True
                            break
                    out += packet
                if out:
                    if delay:
                        await asyncio.sleep(delay)
                    writer.write(out)
                    await writer.drain()
                if state["cut"]:
                    break
            else:
                if delay:
                    await asyncio.sleep(delay)
                writer.write(data)
                await writer.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        for w in state["writers"]:
            w.close()


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--listen", type=int, required=True)
    p.add_argument("--to", required=True)
    p.add_argument("--cut-after", type=int, default=None)
    p.add_argument("--rtt-ms", type=float, default=0.0)
    args = p.parse_args()
    host, _, port = args.to.rpartition(":")
    delay = args.rtt_ms / 2000.0

    async def serve(creader, cwriter):
        sreader, swriter = await asyncio.open_connection(host, int(port))
        state = {"queries": 0, "cut": False, "writers": [cwriter, swriter]}
        watch = args.cut_after
        # A single delay per direction keeps order; packets are not reordered.
        await asyncio.gather(
            relay(creader, swriter, delay, watch, state),
            relay(sreader, cwriter, delay, None, state),
        )

    server = await asyncio.start_server(serve, "127.0.0.1", args.listen)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
