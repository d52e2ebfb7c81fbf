#!/usr/bin/env python3
"""Writes the seeds of QV_Adapter_UFX_fuzz_push (seeds/push): series of pushes as the loopback
gateway packs them (each a 2-byte little-endian length and the packed push), with the columns
changing from one push to the next, and a few broken ones."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def text(s):
    b = s.encode()
    return u32(len(b)) + b


def push(cells, sets=1):
    out = b'T2P1' + u32(sets)
    for i in range(sets):
        out += text('') + u32(0) + u32(len(cells))
        for c, t, _ in cells:
            out += text(c) + t.encode() + u32(255) + u32(4)
        out += u32(1)
        for _, _, v in cells:
            out += text(v)
    return out


def series(*pushes):
    return b''.join(struct.pack('<H', len(p)) + p for p in pushes)


order = [('msgtype', 'C', 'b'), ('operator_no', 'S', '1001'), ('entrust_no', 'I', '5001'),
         ('cancel_entrust_no', 'I', '0'), ('market_no', 'S', '1'), ('stock_code', 'S', '600000'),
         ('entrust_amount', 'I', '100'), ('entrust_state', 'C', '4'), ('third_reff', 'S', 'R1')]
fill = order[:7] + [('entrust_state', 'C', '6'), ('third_reff', 'S', 'R1'), ('deal_no', 'S', 'D1'),
                    ('deal_amount', 'I', '30'), ('deal_price', 'D', '10.5'), ('total_deal_amount', 'I', '30')]
reordered = list(reversed(fill))
cancel = order[:3] + [('cancel_entrust_no', 'I', '5009')] + order[4:]
long_code = order[:5] + [('stock_code', 'S', 'X' * 40)] + order[6:]

seeds = {
    'order-then-fill': series(push(order), push(fill), push(fill)),
    'columns-move': series(push(fill), push(reordered), push(order), push(reordered)),
    'cancel-swap': series(push(cancel)),
    'long-text': series(push(long_code)),
    'two-datasets': series(push(order, sets=2), push(order)),
    'empty-and-cut': series(b'', push(order)[:-5], push(order)),
    'no-rows': series(b'T2P1' + u32(1) + text('') + u32(0) + u32(0) + u32(0), push(order)),
}
os.makedirs(os.path.join(here, 'seeds', 'push'), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, 'seeds', 'push', name), 'wb') as f:
        f.write(data)
