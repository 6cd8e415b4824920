#!/usr/bin/env python3
"""A second, independent model of the stand-in simulator's cell, written with SimPy.

It follows the same rules as the C++ simulation without breakdowns (all failure rates 0):

- at most WIP parts are in the cell; at time 0 the first ones are released, and whenever a part
  reaches the exit state the next one is released at that instant; part n has type
  (n - 1) mod NTYPES + 1;
- a released part takes the plan whose first machine can start it soonest, judged by the work
  already committed to that machine; a tie goes to the plan listed first;
- a step state holds its machine for the transition time into it, the exit transition holds no
  machine; queues are first come, first served, simultaneous arrivals in part-number order;
- everything that happens at one instant is settled before a machine takes its next part:
  parts that moved on join their queues in part-number order, then idle machines start the
  heads of their queues.

Usage: reference_model.py DIR NTYPES NMACHINES NPARTS WIP
Prints one line per part, "part TYPE RELEASED LEFT" in part-number order, then "makespan T".
Times are printed with repr(), so they read back exactly.
"""
import os
import sys

from SimPy.Simulation import Process, Simulation, hold, passivate


def read_numbers(path):
    with open(path, "rb") as handle:
        text = handle.read().decode("ascii")
    line = text[:-2] if text.endswith("\r\n") else text
    return [int(value) for value in line.split(",")] if line else []


def read_plans(folder, part_type):
    """The plans of a part type: lists of (machine or 0, time), ending with the exit."""
    pairs = read_numbers(os.path.join(folder, "partplantstate%d.txt" % part_type))
    mask_of = {pairs[i]: pairs[i + 1] for i in range(0, len(pairs), 2)}
    numbers = read_numbers(os.path.join(folder, "partprocessplan%d.txt" % part_type))
    plans = []
    for i in range(0, len(numbers), 3):
        source, target, time = numbers[i:i + 3]
        if source == 10:
            plans.append([])
        mask = mask_of[target]
        machine = mask.bit_length() if mask else 0
        plans[-1].append((machine, float(time)))
    return plans


class Part(Process):
    def __init__(self, sim, number, part_type):
        Process.__init__(self, name="part%d" % number, sim=sim)
        self.number = number
        self.part_type = part_type
        self.plan = None
        self.step = 0
        self.joined = 0.0
        self.released = sim.now()
        self.started = False

    def life(self, cell):
        # Activated by the cell each time one of its steps starts.
        while True:
            yield hold, self, cell.current_step(self)[1]
            if not cell.step_ended(self):
                return
            yield passivate, self


class Settler(Process):
    def settle(self, cell):
        cell.settle()
        yield passivate, self


class Cell:
    def __init__(self, sim, part_types, machines, parts, wip):
        self.sim = sim
        self.part_types = part_types
        self.parts = parts
        self.wip = wip
        self.queues = {m: [] for m in range(1, machines + 1)}
        self.working = {m: None for m in range(1, machines + 1)}
        self.committed = {m: 0.0 for m in range(1, machines + 1)}
        self.moved = []
        self.touched = set()
        self.settling = False
        self.released = 0
        self.left = {}
        for _ in range(min(wip, parts)):
            self.release()

    def release(self):
        self.released += 1
        number = self.released
        part = Part(self.sim, number, (number - 1) % len(self.part_types) + 1)
        self.move(part)

    def move(self, part):
        self.moved.append(part)
        self.settle_soon()

    def settle_soon(self):
        # Scheduled behind every event already due at this instant, so it sees them all.
        if not self.settling:
            self.settling = True
            settler = Settler(name="settler", sim=self.sim)
            self.sim.activate(settler, settler.settle(self))

    def current_step(self, part):
        return self.part_types[part.part_type - 1][part.plan][part.step]

    def start(self, part):
        if part.started:
            self.sim.reactivate(part)
        else:
            part.started = True
            self.sim.activate(part, part.life(self))

    def step_ended(self, part):
        machine, _ = self.current_step(part)
        if machine:
            self.working[machine] = None
            self.touched.add(machine)
            self.settle_soon()
        part.step += 1
        if part.step < len(self.part_types[part.part_type - 1][part.plan]):
            self.move(part)
            return True
        self.left[part.number] = (part.part_type, part.released, self.sim.now())
        if self.released < self.parts:
            self.release()
        return False

    def choose_plan(self, part):
        best, best_start = 0, None
        for index, plan in enumerate(self.part_types[part.part_type - 1]):
            machine = plan[0][0]
            start = self.sim.now() if machine == 0 else max(self.sim.now(), self.committed[machine])
            if best_start is None or start < best_start:
                best, best_start = index, start
        return best

    def settle(self):
        self.settling = False
        now = self.sim.now()
        moved, self.moved = sorted(self.moved, key=lambda p: p.number), []
        for part in moved:
            if part.plan is None:
                part.plan = self.choose_plan(part)
            machine, time = self.current_step(part)
            if machine == 0:
                self.start(part)
                continue
            part.joined = now
            queue = self.queues[machine]
            place = len(queue)
            while place > 0 and queue[place - 1].joined == now and queue[place - 1].number > part.number:
                place -= 1
            queue.insert(place, part)
            self.committed[machine] = max(self.committed[machine], now) + time
            self.touched.add(machine)
        touched, self.touched = sorted(self.touched), set()
        for machine in touched:
            if self.working[machine] is None and self.queues[machine]:
                part = self.queues[machine].pop(0)
                self.working[machine] = part
                self.start(part)


def main():
    folder, types, machines, parts, wip = sys.argv[1], *map(int, sys.argv[2:6])
    sim = Simulation()
    sim.initialize()
    part_types = [read_plans(folder, k) for k in range(1, types + 1)]
    cell = Cell(sim, part_types, machines, parts, wip)
    sim.simulate(until=float("inf"))
    out = sys.stdout
    for number in sorted(cell.left):
        part_type, released, left = cell.left[number]
        out.write("part %d %r %r\n" % (part_type, released, left))
    out.write("makespan %r\n" % max((v[2] for v in cell.left.values()), default=0.0))


if __name__ == "__main__":
    main()
