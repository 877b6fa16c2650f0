#!/usr/bin/python3
"""A statutory health card on vsmartcard's virtual card reader (vpcd): the health-care application
D2 76 00 00 01 02 with its files read by short file identifier and offset.

    health_card.py --port PORT [--file SFI=PATH ...] [--no-hca] [--t0] [--pull-after N]

--t0 answers like a T=0 card that hands out data through GET RESPONSE ("61 xx") and asks for the right
length first ("6C xx"); --pull-after N leaves the reader after answering N commands.
"""
import argparse
import importlib
import os
import sys

sys.path.insert(0, "/usr/lib/python3/site-packages/virtualsmartcard")

# The library imports its ciphers as "Crypto"; Debian ships them as "Cryptodome".
try:
    import Crypto  # noqa: F401
except ImportError:
    import Cryptodome
    sys.modules["Crypto"] = Cryptodome
    for name in ("Cipher", "Cipher.DES3", "Cipher.DES", "Cipher.AES", "Cipher.ARC4", "Hash", "Hash.HMAC", "Hash.SHA", "Hash.MD5"):
        sys.modules["Crypto." + name] = importlib.import_module("Cryptodome." + name)

from virtualsmartcard.VirtualSmartcard import SmartcardOS, VirtualICC  # noqa: E402

HCA = bytes.fromhex("D27600000102")
OK, END_OF_FILE = b"\x90\x00", b"\x62\x82"


class HealthCardOS(SmartcardOS):
    def __init__(self, files, hca, t0, pull_after):
        self.files = files
        self.hca = hca
        self.t0 = t0
        self.pull_after = pull_after
        self.answered = 0
        self.current = None
        self.pending = b""

    def getATR(self):
        return bytes.fromhex("3B021450")  # T=0 only

    def powerUp(self):
        pass

    def powerDown(self):
        pass

    def reset(self):
        self.current = None

    def execute(self, msg):
        if self.pull_after >= 0 and self.answered >= self.pull_after:
            os._exit(0)  # the card leaves the reader
        self.answered += 1
        return self.answer(bytes(msg))

    def answer(self, apdu):
        if len(apdu) < 4:
            return b"\x67\x00"
        ins, p1, p2 = apdu[1], apdu[2], apdu[3]
        if ins == 0xA4:
            return OK if self.hca and p1 == 0x04 and apdu[5:] == HCA else b"\x6A\x82"
        if ins == 0xC0:
            out, self.pending = self.pending, b""
            return out if out else b"\x6F\x00"
        if ins != 0xB0 or len(apdu) != 5:
            return b"\x6D\x00"
        if p1 & 0x80:
            self.current = p1 & 0x1F
            offset = p2
        else:
            offset = (p1 << 8) | p2
        data = self.files.get(self.current) if self.hca else None
        if data is None:
            return b"\x6A\x82"
        if offset >= len(data):
            return b"\x6B\x00"
        le = apdu[4] or 256
        piece = data[offset:offset + le]
        if not self.t0:
            return piece + (END_OF_FILE if len(piece) < le else OK)
        if len(piece) < le:
            return bytes([0x6C, len(piece)])
        self.pending = piece + OK
        return bytes([0x61, len(piece) & 0xFF])


class HealthCard(VirtualICC):
    """The reader connection of VirtualICC with this card's own operating system."""

    def __init__(self, card_os, port):
        self.os = card_os
        self.type = "iso7816"
        self.host = "127.0.0.1"
        self.port = port
        self.sock = self.connectToPort(self.host, port)
        self.sock.settimeout(None)
        self.server_sock = None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--no-hca", action="store_true")
    parser.add_argument("--t0", action="store_true")
    parser.add_argument("--pull-after", type=int, default=-1)
    args = parser.parse_args()
    files = {}
    for entry in args.file:
        sfi, path = entry.split("=", 1)
        with open(path, "rb") as f:
            files[int(sfi)] = f.read()
    card = HealthCard(HealthCardOS(files, not args.no_hca, args.t0, args.pull_after), args.port)
    print("ready", flush=True)
    card.run()


if __name__ == "__main__":
    main()
