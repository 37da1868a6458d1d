#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "caja/base/Conversiones.h"
#include "caja/base/Texto.h"
#include "caja/host/PostgresFactoria.h"
#include "tests/support/HostPrueba.h"

namespace caja {
namespace {

using test::cur;

struct Resultado {
  int estado;
  std::string salida, errores;
};

std::string leer(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The host program run as a separate process on the test's database.
class ProcesoCaja : public test::PorMotor {
 protected:
  // A server's login role to connect as, its password in a password file
  // as a till keeps it; empty for the test's administrator.
  std::string usuario;
  // Which till runs the program: each has its own configuration and data
  // folders ("cfg" and "datos" followed by this).
  std::string estaCaja;

  std::string caja(const std::string& argumentos) const {
    std::string base = destino(), entorno;
    if (!usuario.empty()) {
      base.insert(base.find("://") + 3, usuario + "@");
      entorno = "-u PGPASSWORD PGPASSFILE=" + (carpeta.ruta() / "pgpass").string() + " ";
    }
    return "env -u DISPLAY -u WAYLAND_DISPLAY " + entorno +
           "XDG_CONFIG_HOME=" + (carpeta.ruta() / ("cfg" + estaCaja)).string() +
           " XDG_DATA_HOME=" + (carpeta.ruta() / ("datos" + estaCaja)).string() + " " + programa() +
           " " + argumentos + " --db '" + base + "'";
  }

  // On a server a till saves in its journal and its sender ships the
  // movement behind the cashier; here the program sends right after each
  // saving command, as its sender would, so that the server holds what the
  // tests then check. The command's status and output are its own.
  std::string programa() const {
    if (motor != test::Motor::Postgres)
      return CAJA_BIN;
    const auto guion = carpeta.ruta() / "caja-y-envio";
    if (!std::filesystem::exists(guion)) {
      std::ofstream(guion) << "#!/bin/sh\nexport CAJA_PRUEBA_SIN_ENVIADOR=1\n"
                           << CAJA_BIN << " \"$@\"\nestado=$?\n"
                           << "for a; do [ \"$antes\" = --db ] && db=$a; antes=$a; done\n"
                           << "case $1 in cobrar|devolver|entrada|salida) " << CAJA_BIN
                           << " sincronizar --db \"$db\" >/dev/null 2>&1;; esac\nexit $estado\n";
      std::filesystem::permissions(guion, std::filesystem::perms::owner_all);
    }
    return guion.string();
  }

  // `entrada` is what the program reads on standard input: the PINs.
  Resultado correr(const std::string& argumentos, const std::string& entrada = "") {
    const auto out = carpeta.ruta() / "out", err = carpeta.ruta() / "err",
               in = carpeta.ruta() / "in";
    std::ofstream(in) << entrada;
    const std::string cmd =
        caja(argumentos) + " >" + out.string() + " 2>" + err.string() + " <" + in.string();
    const int estado = std::system(cmd.c_str());
    return {WEXITSTATUS(estado), leer(out), leer(err)};
  }

  // Runs a command that must end with `estado` and say `texto` on the
  // stream where that ending writes (standard error unless it succeeded).
  void espera(const std::string& argumentos, int estado, const std::string& texto,
              const std::string& entrada = "") {
    const Resultado r = correr(argumentos, entrada);
    EXPECT_EQ(r.estado, estado) << argumentos << "\n" << r.errores;
    const std::string& dicho = estado == 0 ? r.salida : r.errores;
    EXPECT_NE(dicho.find(texto), std::string::npos) << argumentos << "\n" << dicho;
  }

  // Runs a command that writes a PDF and finds each part in its text, with
  // runs of spaces taken as one.
  void pdfDice(const std::string& argumentos, const std::vector<const char*>& partes,
               const std::string& entrada = "") {
    SCOPED_TRACE(argumentos);
    const auto pdf = carpeta.ruta() / "papel.pdf", txt = carpeta.ruta() / "papel.txt";
    std::filesystem::remove(pdf);
    ASSERT_EQ(correr(argumentos + " --pdf " + pdf.string(), entrada).estado, 0);
    const std::string cmd = "pdftotext -layout " + pdf.string() + " - | tr -s ' ' >" + txt.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string texto = leer(txt);
    for (const char* parte : partes)
      EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  }

  // Runs each step, which must succeed, with the same standard input.
  void pasos(const std::vector<std::string>& lista, const std::string& entrada) {
    for (const auto& paso : lista)
      ASSERT_EQ(correr(paso, entrada).estado, 0) << paso;
  }

  Currency monto(const std::string& sql) { return CCur(db->ReadScalar(sql)); }
  // The shop's settings file of application ZOR, as the program reads it.
  void ajustes(const std::string& texto) {
    std::filesystem::create_directories(carpeta.ruta() / "cfg" / "caja");
    std::ofstream(carpeta.ruta() / "cfg" / "caja" / "ZOR.ini") << texto;
  }
};

// On the demo database: catalogue, session 1 on machine 1, rate 36.50.
class CajaProceso : public ProcesoCaja {
 protected:
  void sembrar() override { ASSERT_EQ(correr("init --demo").estado, 0); }
};

TEST_P(CajaProceso, KilledInTheMiddleOfASaveLeavesNothingHalfWritten) {
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(tubo[1], STDERR_FILENO);
    close(tubo[0]);
    setenv("CAJA_PRUEBA_PAUSA_MS", "20000", 1);
    setenv("XDG_DATA_HOME", (carpeta.ruta() / "datos").c_str(), 1);
    unsetenv("DISPLAY");
    execl(CAJA_BIN, CAJA_BIN, "cobrar", "--venta", "100", "--pago", "EFE=100", "--aceptar", "--db",
          destino().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(tubo[1]);
  std::string errores;
  char buf[256];
  for (ssize_t n;
       errores.find("guardando") == std::string::npos && (n = read(tubo[0], buf, sizeof buf)) > 0;)
    errores.append(buf, static_cast<std::size_t>(n));
  ASSERT_NE(errores.find("guardando"), std::string::npos) << errores;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(tubo[0]);

  if (motor == test::Motor::Sqlite) {
    EXPECT_EQ(CStr(db->ReadScalar("PRAGMA integrity_check")), "ok");
  }
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM DetallesVarelta"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM cvCaja"), 0);
  EXPECT_EQ(correr("cobrar --venta 100 --pago EFE=100 --aceptar").estado, 0);
}

// Amounts beyond what a double holds are saved, read back and printed
// exactly; a sale that would take the drawer out of the currency range is
// refused whole.
TEST_P(CajaProceso, AmountsReadBackExactlyAndAnOverflowingSaleIsRefusedWhole) {
  const std::string venta =
      "cobrar --venta 500000000000000.07 --iva 0 --pago EFE=500000000000000.07 --aceptar";
  ASSERT_EQ(correr(venta).estado, 0);
  espera("movimiento 1 --json", 0, "\"debitos\":500000000000000.07,");
  espera("movimiento 1 --json", 0, "\"monto\":500000000000000.07,");
  espera(venta, 3, "fuera del rango de la moneda (-922337203685477.5807 a 922337203685477.5807)");
  espera(venta, 3, ": 500000000000000.07");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja"), 1);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM DetallesVarelta"), 1);
  espera("saldo --json", 0, "\"valorMN\":500000000000000.07,");
}

// Eight tills (processes) sell fifty times each at once. Sale i of till t is
// for t·1000 + i + i/100, paid 10 by debit card and the rest plus 5 in cash,
// so each movement's lines tell which sale they belong to.
TEST_P(CajaProceso, EightTillsAtOnceSaveEachSaleOnceUnderItsOwnNumber) {
  constexpr int kCajas = 8, kVentas = 50;
  for (int t = 2; t <= kCajas; ++t)
    db->ExecuteSQL("INSERT INTO SesionesPOS (SessionID, MachineID) VALUES (?, ?)", {t, t});
  const auto fallos = carpeta.ruta() / "fallos";
  std::string guion;
  for (int t = 1; t <= kCajas; ++t) {
    const std::string T = std::to_string(t);
    guion += "(for i in $(seq 1 " + std::to_string(kVentas) + "); do c=$(printf %02d $i); " +
             caja("cobrar --venta $((" + T + "000 + i)).$c --iva 0 --pago TDD=10 --pago EFE=$((" +
                  T + "000 + i - 5)).$c --sesion " + T + " --documento C" + T + ":$i --aceptar") +
             " >/dev/null 2>>" + fallos.string() + " </dev/null || echo caja " + T +
             " venta $i >>" + fallos.string() + "; done) & ";
  }
  ASSERT_EQ(std::system(("bash -c '" + replaceAll(guion, "'", "'\\''") + " wait'").c_str()), 0);
  EXPECT_EQ(leer(fallos), "");

  std::map<std::int32_t, std::map<std::string, Currency>> lineas;
  for (auto rs = db->openrecordset("SELECT TransID, Medio, Monto FROM DetallesVarelta"); !rs->Eof();
       rs->MoveNext())
    lineas[CLng(rs->Fields("TransID"))][CStr(rs->Fields("Medio"))] += CCur(rs->Fields("Monto"));
  std::map<int, Currency> efectivoDeCaja;
  std::set<std::pair<int, int>> vistas;
  for (auto rs = db->openrecordset("SELECT * FROM MovimientosCaja"); !rs->Eof(); rs->MoveNext()) {
    const int t = CLng(rs->Fields("Sesion")), i = CLng(rs->Fields("NumeroDocumento"));
    SCOPED_TRACE("caja " + std::to_string(t) + " venta " + std::to_string(i));
    EXPECT_TRUE(vistas.insert({t, i}).second) << "guardada dos veces";
    EXPECT_EQ(CLng(rs->Fields("machineID")), t);
    const Currency venta =
        Currency::fromUnits(t * 1000 + i) + Currency::fromRaw(static_cast<std::int64_t>(i) * 100);
    EXPECT_EQ(CCur(rs->Fields("Debitos")), venta);
    const auto& suyas = lineas[CLng(rs->Fields("TransID"))];
    EXPECT_EQ(suyas.size(), 2u);
    EXPECT_EQ(suyas.count("TDD") ? suyas.at("TDD") : Currency{}, cur("10"));
    EXPECT_EQ(suyas.count("EFE") ? suyas.at("EFE") : Currency{}, venta - cur("10"));
    efectivoDeCaja[t] += venta - cur("10");
  }
  EXPECT_EQ(vistas.size(), static_cast<std::size_t>(kCajas * kVentas));
  for (int t = 1; t <= kCajas; ++t) {
    SCOPED_TRACE("caja " + std::to_string(t));
    EXPECT_EQ(monto("SELECT efectivoMN FROM cvCaja WHERE MachineID = " + std::to_string(t)),
              efectivoDeCaja[t]);
  }
}

// Counts of what a command could write, to tell that a refused one wrote nothing.
std::string huella(HostSql& db) {
  std::string h;
  for (const char* tabla :
       {"MovimientosCaja", "DetallesVarelta", "saveMovsCaja", "SesionesPOS", "SesionesCerradas",
        "parametrosEmpresa", "hostCierres", "hostAnulaciones", "hostSupervisores", "cvCaja",
        "hostCajeros", "hostAuditoria"})
    h += std::to_string(CLng(db.ReadScalar(std::string("SELECT COUNT(*) FROM ") + tabla))) + " ";
  return h;
}

TEST_P(CajaProceso, FaultyCommandLinesAreRefusedInOneSpanishLineAndWriteNothing) {
  struct Caso {
    const char* argumentos;
    int estado;
    const char* dice;
    const char* entrada = "";
  };
  const Caso casos[] = {
      {"cobrar --venta 10 --pago EFE=10 --operdor PEDRO --aceptar", 2,
       "Opción desconocida: --operdor"},
      {"cobrar --venta 10 --pago EFE=10 --sesion 4294967297 --aceptar", 2, "--sesion: 4294967297"},
      {"cobrar --venta 10 --pago EFE=10 --documento FAC:99999999999 --aceptar", 2,
       "--documento: 99999999999"},
      {"cobrar --venta -10 --pago EFE=10 --aceptar", 2, "--venta: -10"},
      {"cobrar --venta 5 --credito -1 --pago EFE=5 --aceptar", 2, "--credito: -1"},
      {"cobrar --venta 0 --iva 0 --aceptar", 2, "No hay nada que cobrar"},
      {"cobrar --venta 10.00001 --pago EFE=10 --aceptar", 2, "--venta: 10.00001"},
      {"cobrar --aceptar --venta", 2, "Falta el valor de --venta"},
      {"cobrar --venta --aceptar", 2, "Falta el valor de --venta"},
      {"cobrar --venta 10 --venta 11 --aceptar", 2, "--venta se dio más de una vez"},
      {"cobrar --venta 10 --pago XYZ=10 --aceptar", 2, "Medio de pago desconocido en --pago: XYZ"},
      {"cobrar --venta 10 --pago EFE=10 --titulo \"$(printf '\\377')\" --aceptar", 2,
       "no es texto UTF-8 válido"},
      {"cobrar --venta 922337203685477.5808 --pago EFE=1 --aceptar", 3,
       "fuera del rango de la moneda"},
      {"cobrar --venta 100 --pago EFE=10 --sesion 7 --aceptar", 1,
       "La sesión 7 no existe: abra una con caja sesion abrir --maquina N"},
      {"vender", 2, "Comando desconocido: vender"},
      {"saldo --venta 3", 2, "La opción --venta no es de caja saldo"},
      {"aparcar", 2, "Uso: caja aparcar CLAVE"},
      {"tasa abc", 2, "Tasa no válida: abc"},
      {"movimientos --desde 2026-13-01", 2, "Fecha no válida para --desde"},
      {"cierre --contado EFE=5 --contado efe=6", 2, "se contó más de una vez"},
      {"cierre --denominaciones EFE:20", 2, "Denominación no válida: 20"},
      {"anular 99", 1, "Movimiento 99 no encontrado"},
      {"devolver --pago EFE=5 --aceptar", 2, "Falta --monto"},
      {"entrada --motivo Fondo", 2, "Indique lo que se mueve con --pago"},
      {"salida --pago EFE=5", 2, "Falta --motivo"},
      {"salida --pago EFE=5 --motivo Banco", 1, "hace falta un supervisor y no hay ninguno"},
      {"entrada --pago EFE=0 --motivo Fondo", 2, "--pago EFE=0 no mueve nada"},
      {"supervisor --agregar ANA --pin 246802", 2, "Opción desconocida: --pin"},
      {"supervisor --agregar ANA", 1, "Falta el PIN nuevo en la entrada estándar"},
      {"supervisor --agregar ANA", 2, "El PIN debe tener al menos 6 caracteres", "24680\n"},
      {"cajero --agregar PEDRO --quitar", 2, "Uso: caja cajero"},
      {"movimiento 1 --local 1", 2, "Indique uno: NUMERO, --documento TIPO:NUMERO o --local"},
      {"salida --pago efe=0.0000 --motivo x", 2, "--pago EFE=0 no mueve nada"},
  };
  const std::string antes = huella(*db);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.argumentos);
    const Resultado r = correr(c.argumentos, c.entrada);
    EXPECT_EQ(r.estado, c.estado);
    EXPECT_NE(r.errores.find(c.dice), std::string::npos) << r.errores;
    EXPECT_EQ(std::count(r.errores.begin(), r.errores.end(), '\n'), 1) << r.errores;
  }
  EXPECT_EQ(huella(*db), antes);
  EXPECT_NE(correr("cobrar --help").salida.find("--pago CODIGO=MONTO ..."), std::string::npos);
}

// Parked lines come back into the dialog; the key is freed only by the sale
// that saves them, and a key in use is not parked over.
TEST_P(CajaProceso, RetomarStartsFromTheParkedLinesAndFreesTheKeyOnlyWhenSaved) {
  ASSERT_EQ(correr("aparcar V1 --pago efe=10 --pago USD=1").estado, 0);
  espera("aparcar v1 --pago EFE=5", 1, "ya está en uso");
  // 100 + IGTF 1.10 (3% of 36.50) − 10 − 36.50 is missing.
  espera("retomar V1 --venta 100 --aceptar", 1, "Le faltan Bs. 54.60 para completar el monto");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM saveMovsCaja"), 1);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja"), 0);
  ASSERT_EQ(correr("retomar v1 --venta 40 --aceptar").estado, 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM saveMovsCaja"), 0);
  EXPECT_EQ(monto("SELECT MontoNominal FROM DetallesVarelta WHERE Medio = 'USD'"), cur("1"));
  espera("retomar V1 --venta 40 --aceptar", 1, "Referencia V1 no registrada.");
}

// 630.00 paid with 20 USD at 36.50 (730.00, IGTF 18.90): 81.10 of change.
// Given back as 1 USD and 44.60 Bs., the drawer keeps exactly 19 USD and is
// 44.60 Bs. short; a credited part is kept beside the movement.
TEST_P(CajaProceso, SplitChangeMovesTheDrawerByExactlyWhatLeftIt) {
  ajustes("[frmVarelta]\nVueltoDetallado=1\nAcreditarVueltos=1\n");
  const std::string venta = "cobrar --venta 630 --pago USD=20 --aceptar --json";
  espera(venta + " --vuelto USD=1 --vuelto EFE=44.60", 0,
         "\"vuelto\":[{\"medio\":\"EFE\",\"monto\":44.6,\"montoNominal\":44.6},"
         "{\"medio\":\"USD\",\"monto\":36.5,\"montoNominal\":1}]");
  EXPECT_EQ(monto("SELECT valorNominal FROM cvCajaDetalles WHERE codigoMedio = 'USD'"), cur("19"));
  EXPECT_EQ(monto("SELECT efectivoMN FROM cvCaja WHERE MachineID = 1"), cur("-44.6"));
  espera(venta + " --vuelto EFE=100", 1, "El reparto excede el vuelto en Bs. 18.90");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja"), 1);

  ASSERT_EQ(correr(venta + " --vuelto USD=2 --vuelto efe=5 --vuelto CREDITO=3.10").estado, 0);
  EXPECT_EQ(monto("SELECT Monto FROM hostVueltos WHERE Medio = 'CREDITO'"), cur("3.1"));
  EXPECT_EQ(monto("SELECT Debitos FROM MovimientosCaja WHERE TransID = 2"), cur("652"));
}

// A day: a float of 200 Bs. and 10 USD; 116.00 paid with 120 Bs. (4 back);
// 70.00 paid with 2 USD (73.00; IGTF 3% of 73.00 capped at 3% of the sale,
// 2.10; 0.90 Bs. back); 58.00 refunded in cash; 100 Bs. and 5 USD taken out,
// each approved by the supervisor. The drawer ends with 157.10 Bs. and
// 7 USD, and the closing shows each kind's part. No method's drawer, a
// card's either, goes below zero.
TEST_P(CajaProceso, ARefundAFloatAndWithdrawalsCloseWithTheAmountsCountedByHand) {
  ASSERT_EQ(correr("supervisor --agregar ANA", "246802\n").estado, 0);
  const std::string ana = " --autoriza ANA";
  const std::vector<std::string> dia = {
      "entrada --pago EFE=200 --pago usd=10 --motivo Fondo",
      "cobrar --venta 100 --iva 16 --pago EFE=120 --documento FAC:1 --aceptar",
      "cobrar --venta 70 --pago USD=2 --aceptar",
      "devolver --monto 50 --iva 8 --pago EFE=58 --documento FAC:1 --aceptar" + ana,
      "salida --pago EFE=100 --motivo \"Caja fuerte\"" + ana,
      "salida --pago USD=5 --motivo Proveedor" + ana,
  };
  pasos(dia, "246802\n");
  espera("salida --pago USD=7.01 --motivo Banco" + ana, 1, "En la caja hay 7.00 de USD",
         "246802\n");
  espera("devolver --monto 200 --pago EFE=200 --aceptar" + ana, 1,
         "no alcanza para entregar 200.00", "246802\n");
  espera("devolver --monto 5 --pago TDC=5 --aceptar" + ana, 1, "En la caja hay 0.00 de TDC",
         "246802\n");
  espera("devolver --monto 5 --pago EFE=4 --aceptar" + ana, 1, "sumar exactamente", "246802\n");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja"), 6);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM hostAuditoria WHERE Aprobador = 'ANA' AND TransID IN "
                   "(4, 5, 6)"),
            3);
  EXPECT_EQ(monto("SELECT Creditos FROM MovimientosCaja WHERE TransID = 4 AND TipoDocumento = "
                  "'FAC' AND NumeroDocumento = 1"),
            cur("58"));
  espera("movimiento 4", 0, "Conceptos:  FAC 1 (0.00 / 58.00)");

  espera("movimientos --csv", 0, ",0,58,0,no,devolucion\r\n");
  espera("cierre --contado EFE=157.1 --contado USD=7 --json", 0,
         "\"medio\":\"EFE\",\"esperadoMN\":157.1,\"esperadoNominal\":157.1,\"tipoCambio\":1,"
         "\"contado\":157.1,\"diferencia\":0}");
  const Resultado cierre = correr("cierre --contado EFE=157.1 --contado USD=7 --json");
  for (const char* parte :
       {"\"medio\":\"USD\",\"esperadoMN\":255.5,\"esperadoNominal\":7,",
        "{\"tipo\":\"devolucion\",\"medio\":\"EFE\",\"montoMN\":-58,\"montoNominal\":-58}",
        "{\"tipo\":\"entrada\",\"medio\":\"USD\",\"montoMN\":365,\"montoNominal\":10}",
        "{\"tipo\":\"salida\",\"medio\":\"EFE\",\"montoMN\":-100,\"montoNominal\":-100}",
        "{\"tipo\":\"venta\",\"medio\":\"EFE\",\"montoMN\":115.1,\"montoNominal\":115.1}",
        "{\"tipo\":\"venta\",\"medio\":\"USD\",\"montoMN\":73,\"montoNominal\":2}"})
    EXPECT_NE(cierre.salida.find(parte), std::string::npos) << parte << "\n" << cierre.salida;
}

// A shop of two tills, each with its own settings: each knows its number,
// and its balance and closing are its own; a till without a number is
// refused rather than counting another's drawer. The shop's IGTF is set
// without SQL and the next sale in dollars charges it (2% of the sale's
// 116.00, below 2% of the 146.00 paid, 2.32). Refunds answer to their sale:
// one of a document never charged, or beyond what it charged, saves nothing.
TEST_P(CajaProceso, TwoTillsKnowThemselvesAndRefundsAnswerToTheirSale) {
  ASSERT_EQ(correr("supervisor --agregar ANA", "246802\n").estado, 0);
  ASSERT_EQ(correr("maquina 1").estado, 0);
  estaCaja = "2";
  espera("maquina", 1, "caja maquina N");
  espera("init --maquina 2", 0, "Base de datos lista");
  espera("maquina --json", 0, "{\"maquina\":2}");
  ASSERT_EQ(correr("sesion abrir").estado, 0);
  ASSERT_EQ(correr("entrada --pago EFE=30").estado, 0);
  estaCaja = "";
  ASSERT_EQ(correr("entrada --pago EFE=300").estado, 0);
  espera("saldo", 0,
         "Caja de la máquina 1 (medio, moneda nacional, nominal, tasa):\n  EFE    "
         "                 300.00");
  estaCaja = "2";
  espera("saldo", 0,
         "Caja de la máquina 2 (medio, moneda nacional, nominal, tasa):\n  EFE    "
         "                  30.00");
  espera("cierre --contado EFE=29 --json --autoriza ANA", 0, "\"maquina\":2,", "246802\n");
  estaCaja = "3";
  espera("saldo", 1, "fije la de esta caja con caja maquina N");
  espera("cobrar --venta 5 --pago EFE=5 --aceptar", 1, "caja maquina N");
  estaCaja = "";
  EXPECT_EQ(contar("SELECT COUNT(*) FROM hostCierres WHERE MachineID = 2"), 1);

  espera("empresa --igtf 2 --rif J-30123456-7 --nombre \"Bodega Sol\" --autoriza ANA", 0,
         "RIF: J-30123456-7", "246802\n");
  espera("cobrar --venta 100 --iva 16 --pago USD=4 --documento FAC:10 --aceptar", 0, "IGTF 2.32");
  pdfDice("recibo 3 --ancho 42", {"Bodega Sol", "RIF J-30123456-7", "Base imponible 100.00",
                                  "IVA 16.00", "IGTF 2.32", "Total 118.32"});
  const std::string refundir = "devolver --autoriza ANA --aceptar ";
  espera(refundir + "--monto 10 --pago EFE=10 --documento FAC:999", 1, "no consta cobrado",
         "246802\n");
  espera(refundir + "--monto 100 --iva 16 --pago EFE=116 --documento FAC:10", 0, "Documento FAC 10",
         "246802\n");
  espera(refundir + "--monto 0.01 --pago EFE=0.01 --documento FAC:10", 1,
         "cobró 116.00 y ya se devolvió 116.00", "246802\n");
  espera(refundir + "--monto 10 --pago EFE=10", 0, "Sin documento", "246802\n");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja WHERE Clasificacion = 'DEVOLUCION'"), 2);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM hostAuditoria WHERE Accion = 'empresa'"), 1);
}

// The papers of a day, read back from their PDFs: a float, a split sale, a
// sale in dollars with IGTF (3% of 70.00, 2.10) and change of 37.40 given as
// 1 USD and 0.90 Bs., a refund, a voided withdrawal and a card sale. The
// drawer opens for the float and not for a sale by card alone. The drawer
// then holds EFE 200 + 16 - 0.90 - 58 = 157.10, TDC 110 and USD 12 (438.00
// Bs.); 157.00 is counted in notes and the closing, 0.10 short, is approved.
TEST_P(CajaProceso, TheDaysPapersReadBackWithTheAmountsCountedByHand) {
  ajustes("[frmVarelta]\nVueltoDetallado=1\n");
  ASSERT_EQ(correr("supervisor --agregar ANA", "246802\n").estado, 0);
  const auto impresora = carpeta.ruta() / "impresora";
  const std::string ana = " --autoriza ANA",
                    imprimir = " --imprimir --impresora " + impresora.string();
  const std::vector<std::string> dia = {
      "entrada --pago EFE=200 --pago USD=10 --motivo Fondo" + imprimir,
      "cobrar --venta 100 --iva 16 --pago EFE=16 --pago TDC=100 --documento FAC:1 --aceptar",
      "cobrar --venta 70 --pago USD=3 --vuelto USD=1 --vuelto EFE=0.9 --documento FAC:2 --aceptar",
      "devolver --monto 50 --iva 8 --pago EFE=58 --documento FAC:1 --aceptar" + ana,
      "salida --pago EFE=100 --motivo \"Caja fuerte\"" + ana,
      "anular 5" + ana,
  };
  pasos(dia, "246802\n");
  EXPECT_NE(leer(impresora).find("\x1bp"), std::string::npos);
  std::filesystem::remove(impresora);
  ASSERT_EQ(correr("cobrar --venta 10 --pago TDC=10 --aceptar" + imprimir).estado, 0);
  EXPECT_EQ(leer(impresora).find("\x1bp"), std::string::npos);
  EXPECT_NE(leer(impresora).find("Tarjeta de cr\x82"
                                 "dito"),
            std::string::npos);
  espera("recibo 2 --ancho 40", 2, "--ancho es 32 (papel de 58 mm), 42 o 48");

  const std::map<int, std::vector<const char*>> recibos = {
      {1,
       {"ENTRADA DE EFECTIVO", "Efectivo 200.00", "Dólares 365.00", "USD 10.00 x 36.5",
        "Total ingresado 565.00"}},
      {2,
       {"RECIBO DE PAGO", "Documento: FAC 1", "Efectivo 16.00", "Tarjeta de crédito 100.00",
        "Base imponible 100.00", "IVA 16.00", "Total 116.00"}},
      {3,
       {"Dólares 73.00", "USD 2.00 x 36.5", "Base imponible 70.00", "IGTF 2.10", "Total 72.10",
        "Vuelto Efectivo 0.90", "Vuelto Dólares 36.50", "USD 1.00"}},
      {4, {"DEVOLUCIÓN", "Efectivo -58.00", "Total devuelto 58.00"}},
      {5, {"SALIDA DE EFECTIVO", "*** ANULADO ***", "Total retirado 100.00"}},
  };
  espera("recibo 2 --ancho 32 --json", 0,
         "{\"texto\":\"Tarjeta de crédito        100.00\",\"titulo\":false}");
  for (const auto& [numero, partes] : recibos)
    pdfDice("recibo " + std::to_string(numero) + " --ancho 32", partes);

  const std::vector<const char*> cierre = {"Cierre de caja 1",
                                           "Contó: CAJERO",
                                           "Autorizó: ANA",
                                           "EFE 1 157.10 157.10 157.00 -0.10",
                                           "TDC 1 110.00 110.00 110.00 0.00",
                                           "USD 36.5 438.00 12.00 12.00 0.00",
                                           "EFE 50.00 3 150.00",
                                           "EFE 1.00 2 2.00",
                                           "venta TDC 110.00 110.00",
                                           "entrada USD 365.00 10.00"};
  const std::string contado =
      "cierre --denominaciones EFE:50x3,5x1,1x2 --contado USD=12 --contado TDC=110";
  espera(contado + " --parcial --pdf " + (carpeta.ruta() / "p.pdf").string(), 0, "-0.10");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM hostCierres"), 0);
  pdfDice(contado + " --autoriza ANA", cierre, "246802\n");
  pdfDice("cierres 1", cierre);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM hostCierres"), 1);

  const std::string hoy = Fecha::today().date().toString();
  espera("informe --desde " + hoy + " --hasta " + hoy + " --json", 0,
         "{\"fecha\":\"" + hoy +
             "\",\"entradas\":{\"EFE\":15.1,\"TDC\":110,\"USD\":73},\"devoluciones\":58,"
             "\"anulaciones\":-100,\"salidas\":0,\"igtf\":2.1,\"diferencias\":-0.1}");
  const auto png = carpeta.ruta() / "mes.png";
  ASSERT_EQ(correr("informe --desde " + hoy + " --hasta " + hoy + " --png " + png.string() +
                   " --tamano 640x360")
                .estado,
            0);
  const QImage imagen(QString::fromStdString(png.string()));
  EXPECT_EQ(imagen.size(), QSize(640, 360));
  std::set<QRgb> colores;
  for (int x = 0; x < imagen.width(); x += 4)
    for (int y = 0; y < imagen.height(); y += 4)
      colores.insert(imagen.pixel(x, y));
  EXPECT_GT(colores.size(), 3u);
}

// Voids, refunds and withdrawals save nothing without a supervisor of enough
// level and the right PIN; five wrong PINs in a row lock the supervisor. The
// trail holds every act and failed PIN, verifies, and names the row changed
// or deleted behind the program's back.
TEST_P(CajaProceso, ApprovalIsRequiredAndTheTrailNamesTheRowTamperedWith) {
  for (const char* venta :
       {"cobrar --venta 100 --pago EFE=100 --aceptar", "cobrar --venta 30 --pago EFE=30 --aceptar"})
    ASSERT_EQ(correr(venta).estado, 0);
  ASSERT_EQ(correr("supervisor --agregar ANA", "246802\n").estado, 0);
  espera("supervisor --agregar LUIS --nivel 3 --autoriza ANA", 0, "registrado", "246802\n135702\n");
  const std::vector<std::string> actos = {"anular 2", "devolver --monto 10 --pago EFE=10 --aceptar",
                                          "salida --pago EFE=10 --motivo Banco"};
  for (const auto& acto : actos) {
    espera(acto, 1, "hace falta la autorización de un supervisor: --autoriza NOMBRE");
    espera(acto + " --autoriza LUIS", 1, "LUIS (nivel 3) no puede autorizar", "135702\n");
    espera(acto + " --autoriza ANA", 1, "PIN incorrecto del supervisor ANA", "2467\n");
    espera(acto + " --autoriza PEPE", 1, "No hay ningún supervisor llamado PEPE", "246802\n");
  }
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja"), 2);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM hostAnulaciones"), 0);
  EXPECT_EQ(monto("SELECT efectivoMN FROM cvCaja WHERE MachineID = 1"), cur("130"));
  for (const auto& acto : actos)
    ASSERT_EQ(correr(acto + " --autoriza ANA", "246802\n").estado, 0) << acto;
  EXPECT_EQ(monto("SELECT efectivoMN FROM cvCaja WHERE MachineID = 1"), cur("80"));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM hostAuditoria WHERE Aprobador = 'ANA' AND Cajero = "
                   "'CAJERO' AND TransID IN (2, 3, 4)"),
            3);

  const std::string salida = "salida --pago EFE=1 --motivo Banco --autoriza ANA";
  for (int i = 1; i <= 4; ++i)
    espera(salida, 1, "PIN incorrecto del supervisor ANA", "0000\n");
  espera(salida, 1, "5 seguidos, el supervisor ANA queda bloqueado hasta", "0000\n");
  espera(salida, 1, "El supervisor ANA está bloqueado hasta", "246802\n");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja"), 4);

  // Rows: two supervisors, three wrong PINs, three acts, five wrong PINs
  // and the lock.
  espera("auditoria --verificar", 0, "La auditoría está íntegra: 14 filas");
  const auto filas =
      QJsonDocument::fromJson(QByteArray::fromStdString(correr("auditoria --json").salida));
  ASSERT_TRUE(filas.isArray());
  EXPECT_EQ(filas[5]["accion"].toString(), "anulacion");
  EXPECT_EQ(filas[5]["movimiento"].toInt(), 2);
  EXPECT_EQ(filas[5]["monto"].toInt(), 30);
  EXPECT_EQ(filas[6]["detalle"].toString(), "EFE=-10");
  EXPECT_EQ(filas[13]["accion"].toString(), "bloqueo");
  EXPECT_EQ(filas[13]["hashPrevio"], filas[12]["hash"]);
  espera("auditoria --csv", 0,
         "fila,fecha,maquina,cajero,aprobador,accion,detalle,movimiento,monto,hashPrevio,hash\r\n");

  db->ExecuteSQL("UPDATE hostAuditoria SET Detalle = 'EFE=-1' WHERE id = 7");
  espera("auditoria --verificar", 1, "la fila 7 fue cambiada");
  db->ExecuteSQL("UPDATE hostAuditoria SET Detalle = 'EFE=-10' WHERE id = 7");
  espera("auditoria --verificar", 0, "14 filas");
  db->ExecuteSQL("DELETE FROM hostAuditoria WHERE id = 9");
  espera("auditoria --verificar", 1, "la fila 9 falta");
}

CAJA_EN_CADA_MOTOR(CajaProceso);

// A till's day from a database made without --demo.
class JornadaCaja : public ProcesoCaja {};

// The cashier ANA signs in with her PIN; the supervisor JEFE approves her
// registration, the void and a closing that is short.
TEST_P(JornadaCaja, OpenSellListVoidAndCloseExactly) {
  ASSERT_EQ(correr("init").estado, 0);
  espera("cobrar --venta 100 --pago EFE=100 --aceptar", 1, "caja sesion abrir");
  ASSERT_EQ(correr("supervisor --agregar JEFE --nivel 7", "975302\n").estado, 0);
  espera("cajero --agregar ANA --autoriza JEFE", 1, "PIN incorrecto del supervisor JEFE",
         "9999\n135702\n");
  espera("cajero --agregar ANA --autoriza JEFE", 0, "Cajero ANA registrado", "975302\n135702\n");
  espera("sesion abrir --maquina 1", 2, "indique --operador NOMBRE y su PIN");
  espera("sesion abrir --maquina 1 --operador ANA", 1, "PIN incorrecto del cajero ANA", "1111\n");
  espera("sesion abrir --maquina 1 --operador PEPE", 1, "No hay ningún cajero llamado PEPE",
         "135702\n");
  espera("sesion abrir --maquina 1 --operador ana", 0, "1\n", "135702\n");
  espera("cobrar --venta 100 --pago EFE=100 --operador ANA --aceptar", 1, "caja tasa VALOR",
         "135702\n");
  ASSERT_EQ(correr("tasa 36.5").estado, 0);

  const std::string venta = " --sesion 1 --operador ANA --aceptar";
  const std::string pin = "135702\n", conJefe = "135702\n975302\n";
  ASSERT_EQ(
      correr("cobrar --venta 100 --iva 16 --pago EFE=120 --documento FAC:1" + venta, pin).estado,
      0);
  ASSERT_EQ(
      correr("cobrar --venta 50 --pago efe=50 --documento FAC:2 --entidad C=LI:X" + venta, pin)
          .estado,
      0);
  EXPECT_EQ(CStr(db->ReadScalar("SELECT TipoEntidad || '|' || CodigoEntidad FROM "
                                "MovimientosCaja WHERE TransID = 2")),
            "C=LI|X");
  espera("cobrar --venta 50 --pago EFE=50 --documento FAC:2" + venta, 1,
         "ya se cobró en el movimiento 2", pin);
  EXPECT_EQ(monto("SELECT efectivoMN FROM cvCaja WHERE MachineID = 1"), cur("166"));
  espera("movimientos --csv", 0, ",1,ANA,FAC:1,116,0,0,no,venta\r\n");
  espera("movimientos --csv", 0, "\r\nEFE,166,166\r\nIGTF,0,\r\n");

  const std::string anular = "anular 1 --operador ANA --autoriza JEFE";
  espera("anular 1 --operador ANA", 1, "hace falta la autorización de un supervisor", pin);
  ASSERT_EQ(correr(anular + " --motivo \"cliente \\\"arrepentido\\\"\"", conJefe).estado, 0);
  EXPECT_EQ(monto("SELECT efectivoMN FROM cvCaja WHERE MachineID = 1"), cur("50"));
  espera(anular, 1, "ya fue anulado", conJefe);
  const Resultado json = correr("movimientos --json");
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.salida));
  ASSERT_TRUE(doc.isObject()) << json.salida;
  EXPECT_TRUE(doc["movimientos"][0]["anulado"].toBool());
  EXPECT_EQ(doc["totales"][0]["montoMN"].toInt(), 50);
  // A voided charge does not hold its document.
  EXPECT_EQ(
      correr("cobrar --venta 100 --iva 16 --pago EFE=116 --documento FAC:1" + venta, pin).estado,
      0);

  const std::string cierre = "cierre --maquina 1 --contado EFE=164.5 --operador ANA --json";
  espera(cierre, 1, "Para cerrar la caja con una diferencia de 1.5 hace falta", pin);
  espera(cierre + " --autoriza JEFE", 0,
         "\"esperadoMN\":166,\"esperadoNominal\":166,\"tipoCambio\":1,\"contado\":164.5,"
         "\"diferencia\":-1.5}",
         conJefe);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja WHERE Operador = 'ANA'"), 3);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM hostAuditoria WHERE Cajero = 'ANA' AND Aprobador = "
                   "'JEFE' AND ((Accion = 'anulacion' AND TransID = 1 AND Monto = 116) OR "
                   "(Accion = 'cierre' AND Monto = -1.5))"),
            2);
  espera("cierres", 0, "-1.50");
  ASSERT_EQ(correr("sesion cerrar --sesion 1").estado, 0);
  espera("cobrar --venta 10 --pago EFE=10" + venta, 1, "La sesión 1 está cerrada", pin);
}

// The README's set-up, by the administrator, and its day at the till, run
// as written; on a server the day runs as a login role of caja_caja, its
// password in a password file, and that role is then refused the
// catalogue's people and any rewriting of history or of the trail.
class DiaDelReadme : public ProcesoCaja {
 protected:
  // The shell block after the paragraph that starts with `inicio`.
  static std::string bloque(const std::string& inicio) {
    std::ifstream readme(CAJA_README);
    std::string linea, texto;
    bool hallado = false, dentro = false;
    while (std::getline(readme, linea)) {
      if (dentro && linea == "```")
        return texto;
      if (dentro)
        texto += linea + '\n';
      hallado = hallado || linea.rfind(inicio, 0) == 0;
      dentro = dentro || (hallado && linea == "```sh");
    }
    ADD_FAILURE() << "El README no tiene el bloque: " << inicio;
    return {};
  }

  // Runs the block with `caja` being the program on the test's database.
  int ejecutar(const std::string& guion) {
    const auto bin = carpeta.ruta() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "caja") << "#!/bin/sh\nexec " << caja("\"$@\"") << '\n';
    std::filesystem::permissions(bin / "caja", std::filesystem::perms::owner_all);
    std::ofstream(carpeta.ruta() / "guion.sh") << "set -eo pipefail\n" << guion;
    const std::string cmd = "env PATH=" + bin.string() + ":$PATH bash " +
                            (carpeta.ruta() / "guion.sh").string() + " >/dev/null 2>" +
                            (carpeta.ruta() / "err").string();
    const int estado = WEXITSTATUS(std::system(cmd.c_str()));
    EXPECT_EQ(estado, 0) << leer(carpeta.ruta() / "err");
    return estado;
  }

  // A login role of caja_caja for the till, bound to machine 1 by the
  // administrator, its password where libpq finds it.
  void comoCaja() {
    ASSERT_EQ(correr("init --roles").estado, 0);
    espera("init --mostrar-roles", 0, "GRANT INSERT, UPDATE ON hostIntentos TO caja_caja");
    const std::string login = "caja_t" + std::to_string(getpid());
    db->ExecuteSQL("CREATE ROLE " + login + " LOGIN PASSWORD 'secreto' IN ROLE caja_caja");
    espera("maquina 1 --login " + login, 0, "es la caja de la máquina 1");
    usuario = login;
    std::ofstream(carpeta.ruta() / "pgpass") << "*:*:*:" << usuario << ":secreto\n";
    std::filesystem::permissions(carpeta.ruta() / "pgpass", std::filesystem::perms::owner_read);
  }
};

TEST_P(DiaDelReadme, RunsAsWrittenAndATillsRoleCannotRewriteHistory) {
  ASSERT_EQ(ejecutar(bloque("Once, by the shop's administrator")), 0);
  if (motor == test::Motor::Postgres)
    comoCaja();
  ASSERT_EQ(ejecutar(bloque("A day at the till")), 0);
  const bool servidor = motor == test::Motor::Postgres;
  espera("auditoria --verificar", 0,
         std::string("La auditoría está íntegra: ") + (servidor ? "9" : "8") + " filas");
  EXPECT_EQ(
      contar("SELECT COUNT(*) FROM hostAuditoria WHERE Cajero = 'ANA' AND Aprobador = 'JEFE'"), 4);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja WHERE Operador = 'ANA'"), 5);
  espera("cierres --json", 0, "\"contado\":9.5,\"diferencia\":-0.5}");
  if (motor == test::Motor::Sqlite)
    return;
  espera("supervisor --agregar LUIS --autoriza JEFE", 3, "hostsupervisores", "975302\n246802\n");
  // Another till, machine 2, with a sale the first till's login then attacks.
  const std::string login = usuario;
  usuario.clear();
  estaCaja = "2";
  ASSERT_EQ(correr("maquina 2").estado, 0);
  ASSERT_EQ(correr("sesion abrir --operador ANA", "135702\n").estado, 0);
  ASSERT_EQ(correr("cobrar --venta 40 --pago EFE=40 --operador ANA --aceptar", "135702\n").estado,
            0);
  const Currency cajon2 = monto("SELECT efectivoMN FROM cvCaja WHERE MachineID = 2");
  ASSERT_EQ(cajon2, cur("40"));
  std::string uri = destino();
  uri.insert(uri.find("://") + 3, login + ":secreto@");
  const auto caja = PostgresFactoria::Conectar(uri);
  // A sale for 4,000, back-dated, as a journal would send it.
  const std::string forjada =
      "SELECT COUNT(*) FROM caja_recibir('[{\"clave\":\"forjada-1\",\"movimiento\":"
      "{\"fecha\":\"2026-01-01 00:00:00\",\"sesion\":SESION,\"machineid\":MAQUINA,"
      "\"debitos\":4000,\"creditos\":0},\"lineas\":[{\"fila\":{\"medio\":\"EFE\","
      "\"monto\":4000,\"montonominal\":4000},\"denominaciones\":[]}],\"transacciones\":"
      "[{\"fila\":{\"tipotrans\":0,\"machineid\":MAQUINA,\"efectivomn\":4000},"
      "\"detalles\":[]}],\"vueltos\":[],\"anulaciones\":[]}]')";
  const std::string sesion2 = std::to_string(contar("SELECT MAX(SessionID) FROM SesionesPOS"));
  for (const std::string& sql : std::vector<std::string>{
           "DELETE FROM MovimientosCaja", "UPDATE DetallesVarelta SET Monto = 0",
           "UPDATE hostAuditoria SET Detalle = ''", "DELETE FROM hostAuditoria WHERE id = 1",
           "UPDATE hostSupervisores SET Nivel = 9", "DELETE FROM hostAnulaciones",
           "UPDATE hostCierreDetalles SET contado = 10",
           "UPDATE cvCaja SET efectivoMN = efectivoMN + 1000 WHERE MachineID = 2",
           "DELETE FROM transaccionesEfectivo WHERE machineID = 2",
           "UPDATE SesionesPOS SET Operador = 'X' WHERE MachineID = 2",
           "UPDATE hostEmpresa SET porcentajeIGTF456 = 0, TipoCambioCaja = 1",
           "INSERT INTO parametrosEmpresa (Fecha, TipoCambio) VALUES (getdate(), 1)",
           "INSERT INTO MovimientosCaja (Fecha, Sesion, machineID, Debitos) VALUES (getdate(), " +
               sesion2 + ", 2, 5000)",
           "INSERT INTO hostAuditoria (id, Fecha, Accion, HashPrevio, Hash) VALUES (99, 'x', "
           "'cierre', 'a', 'b')",
           "SELECT caja_anotar('', 2, 'ANA', 'JEFE', 'cierre', 'forjado', NULL, 0, '')",
           "DELETE FROM hostIntentos", "INSERT INTO hostLogins (Login, MachineID) VALUES ('x', 2)",
           "SELECT Hash FROM hostSupervisores", "SELECT MAX(Hash) FROM hostCajeros",
           "INSERT INTO hostCierres (MachineID, Fecha, Operador) VALUES (1, getdate(), 'X')",
           "UPDATE cvCaja SET efectivoMN = 0 WHERE MachineID = 1",
           "DELETE FROM SesionesPOS WHERE MachineID = 2",
           // for machine 2, and for its own machine before its last closing
           replaceAll(replaceAll(forjada, "SESION", sesion2), "MAQUINA", "2"),
           replaceAll(replaceAll(forjada, "SESION", "1"), "MAQUINA", "1")}) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(caja->ReadScalar(sql), CajaError);
  }
  EXPECT_EQ(contar("SELECT COUNT(*) FROM MovimientosCaja"), 6);
  EXPECT_EQ(monto("SELECT efectivoMN FROM cvCaja WHERE MachineID = 2"), cajon2);
  espera("auditoria --verificar", 0, "La auditoría está íntegra: 9 filas");
}

CAJA_EN_CADA_MOTOR(DiaDelReadme);

// A mistyped file is never created by a command that reads, nor is the
// default data folder when --db names another place.
TEST(CajaSinBase, ReadingCommandsNeverCreateADatabase) {
  test::CarpetaTemporal carpeta;
  const std::string archivo = (carpeta.ruta() / "no-existe.db").string();
  for (const char* comando : {"saldo", "movimientos", "medios", "cierres", "movimiento 1"}) {
    SCOPED_TRACE(comando);
    const std::string cmd = "env XDG_DATA_HOME=" + carpeta.ruta().string() + " " +
                            std::string(CAJA_BIN) + " " + comando + " --db " + archivo +
                            " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 3);
    EXPECT_FALSE(std::filesystem::exists(archivo));
    EXPECT_FALSE(std::filesystem::exists(carpeta.ruta() / "caja"));
  }
}

// A server's password is never taken from the command line, where every
// local user reads it, nor said back.
TEST(CajaSinBase, APasswordInTheServersUriIsRefusedWithoutSayingIt) {
  test::CarpetaTemporal carpeta;
  const auto err = carpeta.ruta() / "err";
  for (const char* uri : {"postgresql://caja:s3cr3to@127.0.0.1:1/tienda",
                          "postgres:///tienda?user=caja&password=s3cr3to"}) {
    SCOPED_TRACE(uri);
    const std::string cmd =
        std::string(CAJA_BIN) + " saldo --db '" + uri + "' 2>" + err.string() + " >/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
    const std::string dicho = leer(err);
    EXPECT_NE(dicho.find("PGPASSFILE"), std::string::npos) << dicho;
    EXPECT_EQ(dicho.find("s3cr3to"), std::string::npos) << dicho;
  }
}

CAJA_EN_CADA_MOTOR(JornadaCaja);

}  // namespace
}  // namespace caja
