// Table and field names of the plant database, as the screens use them. The database matches
// names without regard to case.
#pragma once

namespace schema {

inline constexpr char kPart[] = "PART";
inline constexpr char kMachine[] = "MACHINE";
inline constexpr char kCell[] = "CELL";
inline constexpr char kMachineCellXref[] = "MACHINE_CELL_XREF";
inline constexpr char kProcessPlanStep[] = "PROCESS_PLAN_STEP";
inline constexpr char kFinal[] = "FINAL";  // the run table
inline constexpr char kProcessPlan[] = "PROCESS_PLAN";
inline constexpr char kPartCellXref[] = "PART_CELL_XREF";

inline constexpr char kPartId[] = "PART_ID";
inline constexpr char kPartDescription[] = "PART_DESCRIPTION";
inline constexpr char kMachineId[] = "MACHINE_ID";
inline constexpr char kMachineName[] = "MACHINE_NAME";
inline constexpr char kMachineDescription[] = "MACHINE_DESCRIPTION";
inline constexpr char kMachineTime[] = "MACHINE_TIME";
inline constexpr char kFailureRate[] = "Failure_rate";
inline constexpr char kCellId[] = "CELL_ID";
inline constexpr char kCellDescription[] = "CELL_DESCRIPTION";
inline constexpr char kProcessPlanId[] = "PROCESS_PLAN_ID";
inline constexpr char kOperationNo[] = "OPERATION_NO";

}  // namespace schema
