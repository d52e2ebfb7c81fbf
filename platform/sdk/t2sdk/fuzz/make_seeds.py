#!/usr/bin/env python3
"""Writes the seeds of t2sdk_fuzz_frames (seeds/frames), t2sdk_fuzz_recvbiz (seeds/recvbiz) and
t2sdk_fuzz_push_link (seeds/pushlink):
the stand-in's wire frames (4-byte little-endian length, body) carrying answers as the loopback
gateway writes them, and a few broken ones."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def text(s):
    b = s.encode()
    return u32(len(b)) + b


def packed(sets):
    """sets: [(name, [(column, type)], [[cell, ...], ...])]"""
    out = b'T2P1' + u32(len(sets))
    for name, columns, rows in sets:
        out += text(name) + u32(0) + u32(len(columns))
        for c, t in columns:
            out += text(c) + t.encode() + u32(255) + u32(4)
        out += u32(len(rows))
        for r in rows:
            for cell in r:
                out += text(cell)
    return out


def frame(body):
    return u32(len(body)) + body


error_ok = ('', [('ErrorCode', 'I'), ('ErrorMsg', 'S'), ('MsgDetail', 'S')], [['0', '', '']])
entry = packed([error_ok, ('rows', [('batch_no', 'S'), ('entrust_fail_code', 'S'), ('entrust_no', 'S')],
                           [['1', '0', '5001']])])
refused = packed([('', [('ErrorCode', 'I'), ('ErrorMsg', 'S'), ('MsgDetail', 'S')], [['3007', 'funds short', 'd']])])


def answer(handle, kind, payload):
    return frame(b'A' + u32(handle) + u32(kind) + payload)


seeds = {
    'frames': {
        'answer': b'\x00' + answer(1, 0, entry),
        'answer-copied': b'\x01' + answer(1, 0, entry) + answer(2, 2, b'later'),
        'pushes-limited': b'\x02' + frame(b'P' + u32(1) + entry) * 3,
        'plain-reader': b'\x08' + answer(1, 1, refused) + frame(b''),
        'lying-length': b'\x00' + u32(1000) + b'Acut',
        'overlong': b'\x08' + u32(0x7FFFFFFF) + b'A',
    },
    'recvbiz': {
        'answer': answer(1, 0, entry),
        'refused': answer(1, 1, refused),
        'text': answer(1, 2, b'gateway busy'),
        'other-handle-first': answer(7, 0, entry) + answer(1, 0, entry),
        'undecodable-kind': answer(1, 9, b''),
        'cut-packed': answer(1, 0, entry[:-3]),
        'cut-frame': u32(500) + b'A' + u32(1),
    },
}
push = packed([('', [('msgtype', 'S'), ('entrust_no', 'S'), ('stock_code', 'S'), ('business_amount', 'F'),
                     ('business_price', 'F'), ('entrust_status', 'C')],
                [['B', '5001', '600000', '100', '10.5', '8']])])
subscribed = packed([error_ok])
# The push link's first byte: which subscription indexes (1, 2, 3 by its bits) are attached.
seeds['pushlink'] = {
    'answer-then-pushes': b'\x07' + frame(b's' + u32(1) + subscribed) + frame(b'P' + u32(1) + push) +
                          frame(b'P' + u32(2) + push) + frame(b'P' + u32(3) + push),
    'push-for-no-one': b'\x01' + frame(b'P' + u32(5) + push) + frame(b'P' + u32(1) + push),
    'refused-subscription': b'\x00' + frame(b's' + u32(-7) + refused),
    'short-heads': b'\x01' + frame(b'P') + frame(b's\x01') + frame(b'') + frame(b'P' + u32(1)),
    'cut-push': b'\x01' + frame(b'P' + u32(1) + push[:-5]),
    'other-kinds': b'\x03' + frame(b'A' + u32(1) + u32(0) + entry) + frame(b'C' + u32(1)) + frame(b'P' + u32(2) + entry),
}
for folder, files in seeds.items():
    os.makedirs(os.path.join(here, 'seeds', folder), exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(here, 'seeds', folder, name), 'wb') as f:
            f.write(data)
