// The account database's table definitions: columns in CREATE order with their declared type
// texts, seed rows and lookup indexes.
#include "core/db/schema.h"

#include "core/admin/password.h"

#include <QHash>

namespace {

// Raw description of one table. makeDef turns it into a TTableDef: parseColumns reads the column
// text, seedsFor supplies the seed rows and indexesFor supplies the indexes.
struct RawTable
{
    // Table name, read with QString::fromLatin1 in makeDef, so it must be plain ASCII. Every
    // lookup in seedsFor and indexesFor compares against it case-sensitively.
    const char* name;
    // Adjacent string literals are joined by the compiler, so where a table's text is split across
    // lines the bar must end one piece or start the next. Otherwise two items fuse into one.
    const char* columns; // "name type|name type|..." after id
};

// In the order createAllTables makes them.
const RawTable kAccountTables[] = {
    {"jxc_skin",
     "skin_name varchar (64)|a_name nvarchar (32)"},
    {"jxc_goodsclass",
     "gc_sn varchar (32)|gc_name nvarchar (64)|gc_jm varchar (32)|gc_key int|gc_pid int|"
     "gc_cid int"},
    {"jxc_goods",
     "g_sn varchar (32)|g_name nvarchar (128)|g_jm varchar (32)|g_jj numeric(28,8)|"
     "g_sj numeric(28,8)|g_sj1 numeric(28,8)|g_sj2 numeric(28,8)|g_sj3 numeric(28,8)|"
     "g_sj4 numeric(28,8)|g_sj5 numeric(28,8)|g_lsj numeric(28,8)|g_zdkc int|g_tjsp bit|"
     "g_sccs nvarchar (200)|g_bz nvarchar (200)|g_kc numeric(28,8)|g_zhxs numeric(28,8)|"
     "g_gdcbj bit|dw_name2 nvarchar (64)|g_scjj numeric(28,8)|g_cbj numeric(28,8)|g_cgpl int|"
     "g_xspl int|g_jgpl int|g_plpl int|g_jy bit|bl int|g_sptm nvarchar (64)|"
     "g_sptm2 nvarchar (64)|g_pjjj numeric(28,8)|g_zbq varchar (64)|g_dzll numeric(28,8)|"
     "g_hyj numeric(28,8)|g_tj numeric(28,8)|g_tjqx bit|g_ks varchar (32)|g_js varchar (32)|"
     "g_dxdz bit|g_updatepos varchar (64)|g_iszp bit|g_zpjf numeric(28,8)|g_zpck varchar (8)|"
     "g_clxs numeric(28,8)|g_yjlx nvarchar (64)|g_tym nvarchar (64)|g_sy bit|"
     "g_tcje numeric(28,8)|g_bzq numeric(28,8)|g_tclb int|g_tclr numeric(28,8)|"
     "g_tc numeric(28,8)|g_tssp bit|g_tsjf numeric(28,8)|gc_cid int|gc_sn varchar (32)|"
     "dw_name nvarchar (64)|gg_name nvarchar (64)|color_name nvarchar (64)|gg_jm varchar (64)|"
     "color_jm varchar (64)|hj_name nvarchar (64)|ghs_sn varchar (8)"},
    {"jxc_color",
     "color_sn varchar (8)|color_name nvarchar (64)|color_jm varchar (64)|"
     "color_date varchar (32)|color_click int"},
    {"jxc_dw",
     "dw_sn varchar (8)|dw_name nvarchar (64)"},
    {"jxc_ggxh",
     "gg_sn varchar (8)|gg_name nvarchar (64)"},
    {"jxc_ghsxx",
     "ghs_sn varchar (8)|ghs_name nvarchar (128)|ghs_jm varchar (128)|ghs_lxr nvarchar (32)|"
     "ghs_tele varchar (64)|ghs_address nvarchar (128)|ghs_note text|ghs_lwje numeric(28,8)|"
     "ghs_default bit|ghs_pl int|ghs_forbid bit|gt_name nvarchar (32)|z_name nvarchar (32)"},
    {"jxc_import",
     "i_fieldid varchar (32)|i_fieldname varchar (32)|i_tablename varchar (32)"},
    {"jxc_importchk",
     "i_fieldid varchar (32)|i_excelfield varchar (64)|i_sele bit|i_image int|"
     "a_name nvarchar (32)"},
    {"jxc_importdata",
     "id_exceldata nvarchar (128)|id_status nvarchar (64)|id_sele bit|id_image int|"
     "a_name nvarchar (32)"},
    {"jxc_ghstype",
     "gt_sn varchar (8)|gt_name nvarchar (32)|gt_default bit"},
    {"jxc_zone",
     "z_sn varchar (8)|z_name nvarchar (32)|z_jm varchar (32)|z_default bit"},
    {"jxc_khxx",
     "kh_sn varchar (8)|kh_name nvarchar (128)|kh_jm varchar (128)|kh_lxr nvarchar (32)|"
     "kh_tele varchar (64)|kh_address nvarchar (128)|kh_note text|kh_lwje numeric(28,8)|"
     "kh_default bit|kh_pl int|kh_forbid bit|kt_sn varchar (8)|kt_name nvarchar (32)|"
     "z_name nvarchar (32)"},
    {"jxc_khtype",
     "kt_sn varchar (8)|kt_name nvarchar (32)|kt_default bit"},
    {"jxc_admin",
     "a_sn varchar (8)|a_name nvarchar (32)|r_sn varchar (8)|a_zreoje numeric(28,8)|a_pos bit|"
     "a_pwd varchar (32)|a_jy bit|a_jyt int|a_dbsn varchar (8)|a_ip varchar (32)|"
     "a_time varchar (64)|a_fdmc varchar (64)"},
    {"jxc_company",
     "c_sn varchar (8)|c_name nvarchar (64)|c_jc nvarchar (32)|c_lxr nvarchar (32)|"
     "c_tele nvarchar (32)|c_address nvarchar (128)"},
    {"jxc_goodslist",
     "gl_flag varchar (8)|gl_djh varchar (16)|gl_kdrq varchar (32)|g_sn varchar (32)|"
     "g_name nvarchar (128)|g_jm varchar (32)|dw_name nvarchar (64)|gl_dj numeric(28,8)|"
     "gl_cbj numeric(28,8)|gl_zcb numeric(28,8)|gl_sl numeric(28,8)|gl_dzl numeric(28,8)|"
     "gl_zje numeric(28,8)|gl_lr numeric(28,8)|gl_qxsl numeric(28,8)|gl_kc numeric(28,8)|"
     "gl_pjjj numeric(28,8)|gl_kczje numeric(28,8)|gl_sqsl numeric(28,8)|"
     "gl_sqje numeric(28,8)|gl_checker nvarchar (32)|gl_chkrq varchar (32)|"
     "u_name nvarchar (32)|a_name nvarchar (32)|ck_sn varchar (8)|ck_name nvarchar (64)|"
     "ghs_sn varchar (8)|ghs_name nvarchar (128)|gg_name nvarchar (64)|"
     "color_name nvarchar (64)|gl_sysl numeric(28,8)|id2 int|gl_djh2 nvarchar (16)|"
     "gl_fdmc varchar (64)|gl_note nvarchar (200)|gl_bz nvarchar (64)|gl_dqkc numeric(28,8)|"
     "t_ph nvarchar (64)|t_zp nvarchar (16)|t_scrq varchar (16)|t_lh nvarchar (32)|"
     "t_khdh nvarchar (32)|g_xlh text"},
    {"jxc_jhsp",
     "gl_djh varchar (16)|jh_dj numeric(28,8)|jh_sl numeric(28,8)|jh_zje numeric(28,8)|"
     "g_sn varchar (32)|jh_zsl numeric(28,8)|g_zhxs numeric(28,8)|id2 int|"
     "g_tmbz nvarchar (32)|dw_name nvarchar (64)|g_sptm varchar (64)|a_name nvarchar (32)|"
     "t_ph nvarchar (64)|t_scrq varchar (16)|t_lh nvarchar (32)|g_xlh text"},
    {"jxc_jhd",
     "gl_djh varchar (16)|ghs_sn varchar (8)|ck_sn varchar (8)|j_jhrq varchar (32)|"
     "j_yfje numeric(28,8)|j_sfje numeric(28,8)|u_sn varchar (8)|j_note nvarchar (200)|"
     "a_name nvarchar (32)|j_status int|j_checker nvarchar (32)|j_chkrq varchar (16)|"
     "j_yhje numeric(28,8)|j_hkje numeric(28,8)|j_th int|gl_djh2 varchar (16)|j_jsfs int"},
    {"jxc_tempspxf",
     "g_sn varchar (32)|ts_dj numeric(28,8)|ts_cbj numeric(28,8)|ts_zcb numeric(28,8)|"
     "ts_cbj2 numeric(28,8)|ts_sl numeric(28,8)|id3 int|rid int|ts_zje numeric(28,8)|"
     "a_name nvarchar (32)|ts_dzl numeric(28,8)|t_jhrq varchar (32)|ts_zsl numeric(28,8)|"
     "g_zhxs numeric(28,8)|g_tmbz nvarchar (32)|dw_name nvarchar (64)|g_sptm varchar (64)|"
     "ts_zhdj numeric(28,8)|ts_note nvarchar (200)|ghs_sn varchar (8)|t_ph nvarchar (64)|"
     "t_zp nvarchar (16)|t_scrq varchar (16)|hy_sn varchar (8)|t_lh nvarchar (32)|"
     "t_khdh nvarchar (32)|g_xlh text"},
    {"jxc_wxfk",
     "gl_djh varchar (16)|auth_code varchar (32)|out_trade_no varchar (32)|"
     "total_fee numeric(28,8)|refund_fee numeric(28,8)|mch_create_ip varchar (16)|"
     "service varchar (64)|out_refund_no varchar (32)|err_code varchar (32)|"
     "err_msg nvarchar (32)|refund_id varchar (64)|trade_type varchar (32)|"
     "transaction_id varchar (64)|out_transaction_id varchar (64)|mch_id varchar (32)|"
     "time_end varchar (32)|wx_flag varchar (4)|wx_time varchar (32)|a_name nvarchar (32)"},
    {"jxc_thd",
     "gl_djh varchar (16)|ghs_sn varchar (8)|ck_sn varchar (8)|th_thrq varchar (32)|"
     "th_yfje numeric(28,8)|th_sfje numeric(28,8)|th_hkje numeric(28,8)|u_sn varchar (8)|"
     "th_note nvarchar (200)|th_status int|th_checker nvarchar (32)|th_chkrq varchar (32)|"
     "th_jsfs int|a_name nvarchar (32)|th_qk bit"},
    {"jxc_thsp",
     "gl_djh varchar (16)|g_sn varchar (32)|th_dj numeric(28,8)|th_sl numeric(28,8)|"
     "th_zje numeric(28,8)|a_name nvarchar (32)|th_zsl numeric(28,8)|g_zhxs numeric(28,8)|"
     "id2 int|g_tmbz nvarchar (32)|dw_name nvarchar (64)|g_sptm varchar (64)|"
     "t_ph nvarchar (64)|t_scrq varchar (16)|g_xlh text|gl_djh2 varchar (16)"},
    {"jxc_log",
     "log_time varchar (32)|a_name nvarchar (32)|log_note nvarchar (200)"},
    {"jxc_lsxssp",
     "gl_djh varchar (16)|g_sn varchar (32)|ls_dj numeric(28,8)|ls_sl numeric(28,8)|"
     "ls_zje numeric(28,8)|a_name nvarchar (32)|ls_dzl numeric(28,8)|id2 int|"
     "ls_zhje numeric(28,8)|ls_dhdj numeric(28,8)|ls_cbj numeric(28,8)|ls_zcb numeric(28,8)|"
     "ls_cbj2 numeric(28,8)|ls_zsl numeric(28,8)|g_zhxs numeric(28,8)|g_tmbz nvarchar (32)|"
     "dw_name nvarchar (64)|g_sptm varchar (64)|ls_dhbz int|ghs_sn varchar (8)|"
     "gl_djh2 nvarchar (16)|t_ph nvarchar (64)|t_zp nvarchar (16)|t_scrq varchar (16)|"
     "ls_ygmc varchar (64)|t_lh nvarchar (32)|t_khdh nvarchar (32)|g_xlh text"},
    {"jxc_lsxsd",
     "gl_djh varchar (16)|kh_sn varchar (8)|ck_sn varchar (8)|ls_xsrq varchar (32)|"
     "ls_yfje numeric(28,8)|ls_sfje numeric(28,8)|u_sn varchar (8)|ls_note nvarchar (200)|"
     "ls_status int|ls_checker nvarchar (32)|ls_chkrq varchar (16)|ls_zftype varchar (32)|"
     "ls_transactionid varchar (64)|ls_jsfs int|a_name nvarchar (32)|gl_djh2 nvarchar (16)|"
     "ls_yhje numeric(28,8)|ls_hkje numeric(28,8)|ls_th int|ls_crk bit|ls_qk bit|"
     "ls_fdmc varchar (32)"},
    {"jxc_xsthsp",
     "gl_djh varchar (16)|g_sn varchar (32)|th_dj numeric(28,8)|th_sl numeric(28,8)|"
     "th_zje numeric(28,8)|a_name nvarchar (32)|th_dzl numeric(28,8)|th_zhje numeric(28,8)|"
     "th_cbj numeric(28,8)|th_zcb numeric(28,8)|th_zsl numeric(28,8)|g_zhxs numeric(28,8)|"
     "id2 int|g_tmbz nvarchar (32)|dw_name nvarchar (64)|g_sptm varchar (64)|"
     "t_ph nvarchar (64)|t_scrq varchar (16)|g_xlh text|gl_djh2 varchar (16)"},
    {"jxc_xsthd",
     "gl_djh varchar (16)|kh_sn varchar (8)|ck_sn varchar (8)|th_xsrq varchar (32)|"
     "th_yfje numeric(28,8)|th_sfje numeric(28,8)|th_hkje numeric(28,8)|u_sn varchar (8)|"
     "th_note nvarchar (200)|th_status int|th_checker nvarchar (32)|th_chkrq varchar (32)|"
     "th_jsfs int|a_name nvarchar (32)|th_qk bit|th_zt varchar (32)|th_fdmc varchar (50)|"
     "th_lr numeric(28,8)"},
    {"jxc_backup",
     "back_auto bit|back_sj int|back_days int|back_path nvarchar (200)|back_exit bit"},
    {"jxc_nj",
     "nj_jsrq varchar (16)|nj_year varchar (16)|nj_xm nvarchar (32)|nj_ds int|"
     "nj_sl numeric(28,8)|nj_je numeric(28,8)"},
    {"jxc_role",
     "r_sn varchar (8)|r_name nvarchar (32)|cggl varchar (64)|xsgl varchar (64)|"
     "kcgl varchar (64)|wlzk varchar (64)|tjgl varchar (64)|rcgl varchar (64)|"
     "qtcz varchar (64)"},
    {"jxc_mryt",
     "mr_ts nvarchar (200)|mr_state varchar (1)|mr_rq varchar (32)"},
    {"jxc_xtcs",
     "cs_cgdj int|cs_xsdj int|cs_xgdj bit|cs_kc bit|cs_ysdh bit|cs_spbh bit|cs_ct bit|"
     "cs_xt bit|cs_cgyh int|cs_xsyh int|cs_shdj bit|cs_shtc bit|cs_xjyh bit|cs_cbjs int|"
     "cs_xsws int|cs_zjews bit|cs_jews int|cs_pyjm bit|cs_zjbj bit|cs_ys bit|cs_huojia bit|"
     "cs_chandi bit|cs_ts varchar (64)|cs_hbfh nvarchar (4)|cs_tx bit|cs_mryt bit|"
     "cs_posfkws int|cs_posblur bit|cs_poshooktoday bit|cs_barcode bit|cs_barunique bit|"
     "cs_zerocost bit|cs_possk bit|cs_xsjgts int|cs_djsh int|cs_employ bit|cs_employts int|"
     "cs_employdate varchar (20)|cs_wxzf bit|cs_mchid varchar (64)|cs_key varchar (64)|"
     "cs_kp bit|cs_hs bit|cs_tax numeric(28,8)|cs_sms bit|cs_hcj bit|cs_sprk bit|cs_spck bit|"
     "cs_lsj bit|cs_jhzk bit|cs_zdzk numeric(28,8)|cs_cgje int|cs_xsje int|cs_fzdw bit|"
     "cs_activate bit|cs_activatets int|cs_djrq int|cs_dysx int|cs_cs001 bit|cs_cs002 bit|"
     "cs_cs003 bit|cs_cs004 int|cs_cs005 int|cs_cs006 int|cs_cs007 bit|cs_cs008 bit|"
     "cs_cs009 bit|cs_cs010 bit|cs_cs011 bit|cs_cs012 bit|cs_cs013 bit|cs_cs014 bit|"
     "cs_cs015 bit|cs_cs016 bit|cs_cs017 bit|cs_cs018 bit|cs_cs019 bit|cs_cs020 bit|"
     "cs_cs021 bit|cs_cs022 bit|cs_cs023 bit|cs_cs024 bit|cs_cs025 bit|cs_cs026 bit|"
     "cs_cs027 bit|cs_cs028 bit|cs_cs029 bit|cs_cs030 bit|cs_cs031 int|cs_cs032 int|"
     "cs_cs033 int|cs_bcqdy bit|cs_djzddy bit|cs_djzddysl int|cs_tmzdsc bit|cs_tmscff int|"
     "cs_posrq bit|cs_gateway varchar (255)"},
    {"jxc_dept",
     "de_sn varchar (8)|de_name nvarchar (64)"},
    {"jxc_ysyfk",
     "gl_djh varchar (16)|k_rq varchar (32)|k_fkfs varchar (32)|k_yfje numeric(28,8)|"
     "k_sfje numeric(28,8)|k_qcje numeric(28,8)|k_yhje numeric(28,8)|k_ljje numeric(28,8)|"
     "k_flag int|k_type varchar (4)|k_djlx varchar (4)|k_djtxt nvarchar (16)|"
     "gl_djh2 nvarchar (16)|k_note nvarchar (200)|u_sn varchar (8)|a_name nvarchar (32)|"
     "k_ghskh varchar (8)"},
    {"jxc_plxx",
     "g_sn varchar (32)|pl_gsn varchar (32)|pl_sl numeric(28,8)|pl_note nvarchar (200)|"
     "a_name nvarchar (32)"},
    {"jxc_hjxx",
     "hj_sn varchar (8)|hj_name nvarchar (64)|hj_wz nvarchar (32)|hj_flag varchar (1)"},
    {"jxc_scrkd",
     "gl_djh varchar (16)|ghs_sn varchar (8)|de_sn varchar (8)|ck_sn varchar (8)|"
     "sc_rq varchar (32)|sc_yfje numeric(28,8)|sc_sfje numeric(28,8)|sc_status int|"
     "sc_checker nvarchar (32)|sc_chkrq varchar (32)|sc_flag int|u_sn varchar (8)|"
     "sc_note nvarchar (200)|a_name nvarchar (32)|sc_sn2 varchar (16)|sc_yhje numeric(28,8)"},
    {"jxc_scrksp",
     "gl_djh varchar (16)|sc_dj numeric(28,8)|sc_sl numeric(28,8)|sc_zje numeric(28,8)|"
     "sc_flag int|g_sn varchar (32)|sc_zsl numeric(28,8)|g_zhxs numeric(28,8)|id2 int|"
     "g_tmbz nvarchar (32)|dw_name nvarchar (64)|g_sptm varchar (64)|a_name nvarchar (32)|"
     "t_ph nvarchar (64)|t_scrq varchar (16)|g_xlh text"},
    {"jxc_bmlyd",
     "gl_djh varchar (16)|ck_sn varchar (8)|de_sn varchar (8)|ly_rq varchar (32)|"
     "ly_sl numeric(28,8)|ly_zje numeric(28,8)|ly_checker nvarchar (32)|ly_chkrq varchar (32)|"
     "ly_status int|u_sn varchar (8)|ly_note nvarchar (200)|ly_flag int|a_name nvarchar (32)"},
    {"jxc_bmlysp",
     "gl_djh varchar (16)|g_sn varchar (32)|ly_sl numeric(28,8)|ly_hhsl numeric(20,6)|"
     "ly_qxsl numeric(28,8)|ly_dj numeric(28,8)|ly_zje numeric(28,8)|ly_flag int|id2 int|"
     "gl_djh2 nvarchar (16)|ly_zsl numeric(28,8)|g_zhxs numeric(28,8)|g_tmbz nvarchar (32)|"
     "dw_name nvarchar (64)|g_sptm varchar (64)|a_name nvarchar (32)|t_ph nvarchar (64)|"
     "t_scrq varchar (16)|g_xlh text"},
    {"jxc_kcpd",
     "gl_djh varchar (16)|pd_sl numeric(28,8)|kc_sl numeric(28,8)|pd_rq varchar (32)|"
     "pd_status int|pd_note nvarchar (200)|pd_checker nvarchar (32)|pd_chkrq varchar (32)|"
     "a_name nvarchar (32)"},
    {"jxc_kcpdsp",
     "gl_djh varchar (16)|g_sn varchar (32)|pd_sl numeric(28,8)|kc_sl numeric(28,8)|"
     "a_name nvarchar (32)"},
    {"jxc_jxchz",
     "g_sn varchar (32)|hz_txt1 nvarchar (32)|hz_txt2 nvarchar (32)|id2 int|"
     "hz_flag varchar (4)|hz_kc numeric(28,8)|hz_kczje numeric(28,8)|hz_rksl numeric(28,8)|"
     "hz_rkzje numeric(28,8)|hz_cksl numeric(28,8)|hz_ckzje numeric(28,8)|"
     "hz_glkc numeric(28,8)|hz_glkczje numeric(28,8)|a_name nvarchar (32)"},
    {"jxc_khbj",
     "g_sn varchar (32)|kh_sn varchar (8)|kb_dj numeric(28,8)|kb_date varchar (32)|"
     "kb_note nvarchar (32)|a_name nvarchar (32)"},
    {"jxc_txm",
     "tm_code varchar (64)|g_sn varchar (32)"},
    {"jxc_tm",
     "g_sn varchar (32)|tm_sl numeric(28,8)"},
    {"jxc_email",
     "e_smtp nvarchar (64)|e_sqpwd nvarchar (64)|e_email nvarchar (64)|e_lx int|e_fj1 bit|"
     "e_fj2 bit|e_fj3 bit|e_fj4 bit|e_fj5 bit|e_fj6 bit|e_fj7 bit|e_fj8 bit|e_fj9 bit|"
     "e_send bit|e_date varchar (16)"},
    {"jxc_numeric",
     "nu_zd nvarchar (64)|nu_biao nvarchar (64)"},
    {"jxc_ysyfk_dj",
     "gl_djh varchar (16)|k_rq varchar (32)|k_fkfs varchar (32)|k_yfje numeric(28,8)|"
     "k_sfje numeric(28,8)|k_qcje numeric(28,8)|k_yhje numeric(28,8)|k_ljje numeric(28,8)|"
     "k_mlje numeric(28,8)|k_flag int|k_type varchar (4)|k_djlx varchar (4)|"
     "k_djtxt nvarchar (16)|gl_djh2 nvarchar (16)|k_note nvarchar (200)|k_check bit|"
     "k_checker nvarchar (32)|k_chkrq varchar (16)|u_sn varchar (8)|a_name nvarchar (32)|"
     "k_ghskh varchar (8)"},
    {"jxc_goodstm",
     "g_sn varchar (32)|g_tmbz nvarchar (32)|g_sptm varchar (64)"},
    {"jxc_goodsdw",
     "g_sn varchar (32)|dw_name nvarchar (64)|g_sptm varchar (64)|g_zhxs numeric(28,8)|"
     "g_jj numeric(28,8)|g_sj numeric(28,8)|g_sj1 numeric(28,8)|g_sj2 numeric(28,8)|"
     "g_sj3 numeric(28,8)|g_sj4 numeric(28,8)|g_sj5 numeric(28,8)|g_lsj numeric(28,8)|"
     "g_scjj numeric(28,8)|g_cbj numeric(28,8)|g_pjjj numeric(28,8)"},
    {"jxc_goodsdwtmp",
     "g_sn varchar (32)|dw_name nvarchar (64)|g_sptm varchar (64)|g_zhxs numeric(28,8)|"
     "g_jj numeric(28,8)|g_sj numeric(28,8)|g_sj1 numeric(28,8)|g_sj2 numeric(28,8)|"
     "g_sj3 numeric(28,8)|g_sj4 numeric(28,8)|g_sj5 numeric(28,8)|g_lsj numeric(28,8)|"
     "g_scjj numeric(28,8)|g_cbj numeric(28,8)|g_pjjj numeric(28,8)|a_name nvarchar (32)"},
    {"jxc_goodstmp",
     "g_sn varchar (32)|g_tmbz nvarchar (32)|g_sptm varchar (64)|a_name nvarchar (32)"},
    {"jxc_bqjl",
     "bq_txt text|bq_flag varchar (8)"},
};

// Kept out of kAccountTables, so accountTables and findTableDef never return it. It is reached
// only through registryTableDef. Its seed row in seedsFor fills zt_sn through zt_note, so zt_host,
// zt_port, zt_database and zt_user take whatever default the table gives them.
const RawTable kRegistryTable =
{"jxc_xtzt",
     "zt_sn varchar (8)|zt_name nvarchar (64)|zt_default bit|zt_forbid bit|"
     "zt_dbname varchar (64)|zt_dbpwd varchar (64)|zt_note nvarchar (200)|"
     "zt_host varchar (255)|zt_port int|zt_database varchar (64)|zt_user varchar (64)"};

// Turns a column text into (name, declared type) pairs in CREATE order. For example, "dw_sn
// varchar (8)|dw_name nvarchar (64)" gives (id, Counter), (dw_sn, "varchar (8)"), (dw_name,
// "nvarchar (64)").
QList<QPair<QString, QString>> parseColumns(const char* text)
{
    QList<QPair<QString, QString>> cols;
    // The id column is prepended here with the type text "Counter". Every table therefore starts
    // with id, and the raw texts must not list id themselves, or the table would get it twice.
    cols.append({QStringLiteral("id"), QStringLiteral("Counter")});
    // Splitting an empty text still yields one empty item, which becomes a column whose name and
    // type are both empty. Every table text above is non-empty.
    const QStringList items = QString::fromUtf8(text).split(QLatin1Char('|'));
    for (const QString& item : items) {
        // Only the first blank separates name from type, so a type with its own blank like
        // "varchar (64)" stays whole. A type without one, like "numeric(28,8)", also stays whole.
        const int blank = item.indexOf(QLatin1Char(' '));
        // If an item has no blank, indexOf gives -1. left(-1) then returns the whole item and
        // mid(0) returns it again, so name and type both become the full item text.
        cols.append({item.left(blank), item.mid(blank + 1)});
    }
    return cols;
}

// Builds one seed row by pairing the comma-separated column names with the values by position. The
// first value goes to the first name, and so on.
TSeedRow seed(const char* columns, const QVariantList& values)
{
    TSeedRow r;
    // There is no trimming: "a, b" would produce a column named " b". Names must therefore be
    // written without blanks after the commas, as all the calls here are.
    r.columns = QString::fromLatin1(columns).split(QLatin1Char(','));
    r.values = values;
    // The count check runs only in debug builds. A release build keeps a mismatched row as it is
    // and passes it on.
    Q_ASSERT(r.columns.size() == r.values.size());
    return r;
}

// Empty text, never NULL: the seeds write '' where the program later compares with ''.
const QString kEmpty = QStringLiteral("");

// One seed goods row: 37 column names paired with 37 values. Columns not named take the table's
// defaults. Its ghs_sn "100001" is the number of the supplier seeded for jxc_ghsxx. Its gc_cid 2
// is the gc_cid of the second jxc_goodsclass seed row.
QList<TSeedRow> goodsSeeds()
{
    return {seed("g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,g_sptm,"
                 "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_tj,g_tjqx,g_dxdz,g_iszp,g_zpjf,"
                 "hj_name,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5",
                 {QStringLiteral("00000000"), QStringLiteral("优惠商品"), QStringLiteral("YHSP"), 1, 0, 0, 0, 0, kEmpty,
                  QStringLiteral("在销售或进货有优惠时,平衡商品总额!"), 0, 0, 0, 0, 0, 1, kEmpty, 0,
                  QStringLiteral("100001"), 2, kEmpty, kEmpty, kEmpty, kEmpty, 1, 0, 0, 0, 0, 0, 0, kEmpty, 0, 0, 0, 0, 0})};
}

// Seeds jxc_import with one row per entry below. Each row holds a field id, its caption and the
// table the field belongs to, emitted in array order: 20 rows for jxc_goods, 8 for jxc_ghsxx and 8
// for jxc_khxx.
QList<TSeedRow> importSeeds()
{
    struct Row
    {
        const char* field;
        const char* caption;
        // Name of the table holding the field. z_name appears once for jxc_ghsxx and once for
        // jxc_khxx, so the field id alone does not pick one row.
        const char* table;
    };
    static const Row rows[] = {
        {"g_sn", "商品编号", "jxc_goods"},       {"g_name", "商品名称", "jxc_goods"},
        {"dw_name", "单位", "jxc_goods"},        {"gg_name", "规格型号", "jxc_goods"},
        {"color_name", "颜色", "jxc_goods"},     {"g_jj", "预设进价", "jxc_goods"},
        {"g_sj", "预设售价", "jxc_goods"},       {"g_sj1", "一级价格", "jxc_goods"},
        {"g_sj2", "二级价格", "jxc_goods"},      {"g_sj3", "三级价格", "jxc_goods"},
        {"g_sj4", "四级价格", "jxc_goods"},      {"g_sj5", "五级价格", "jxc_goods"},
        {"hj_name", "所在库位", "jxc_goods"},    {"g_pjjj", "成本均价", "jxc_goods"},
        {"g_hyj", "成本总额", "jxc_goods"},      {"g_zdkc", "最低库存", "jxc_goods"},
        {"g_kc", "期初库存", "jxc_goods"},       {"g_sptm", "商品条码", "jxc_goods"},
        {"g_sccs", "生产厂商", "jxc_goods"},     {"g_bz", "备注", "jxc_goods"},
        {"ghs_name", "供货商名称", "jxc_ghsxx"}, {"ghs_lxr", "联系人", "jxc_ghsxx"},
        {"ghs_tele", "联系电话", "jxc_ghsxx"},   {"ghs_lwje", "期初应付", "jxc_ghsxx"},
        {"gt_name", "供货商类型", "jxc_ghsxx"},  {"z_name", "所属地区", "jxc_ghsxx"},
        {"ghs_address", "联系地址", "jxc_ghsxx"}, {"ghs_note", "备注", "jxc_ghsxx"},
        {"kh_name", "客户名称", "jxc_khxx"},     {"kh_lxr", "联系人", "jxc_khxx"},
        {"kh_tele", "联系电话", "jxc_khxx"},     {"kh_lwje", "期初应收", "jxc_khxx"},
        {"kt_name", "客户类型", "jxc_khxx"},     {"z_name", "所属地区", "jxc_khxx"},
        {"kh_address", "联系地址", "jxc_khxx"},  {"kh_note", "备注", "jxc_khxx"},
    };
    QList<TSeedRow> seeds;
    for (const Row& r : rows)
        seeds << seed("i_fieldid,i_fieldname,i_tablename",
                      {QString::fromUtf8(r.field), QString::fromUtf8(r.caption), QString::fromUtf8(r.table)});
    return seeds;
}

// The default parameter row: integers and flags as numbers, texts empty, the currency sign "￥".
QList<TSeedRow> xtcsSeeds(const QList<QPair<QString, QString>>& columns)
{
    // Columns whose seed value is not the type default, keyed by exact column name. A key that
    // matches none of the parsed columns is simply never looked up. cs_hbfh is the only key here
    // whose value is text rather than a number.
    static const QHash<QString, QVariant> nonZero = {
        {QStringLiteral("cs_xsdj"), 1},   {QStringLiteral("cs_xgdj"), 1},      {QStringLiteral("cs_kc"), 1},
        {QStringLiteral("cs_spbh"), 1},   {QStringLiteral("cs_cbjs"), 2},      {QStringLiteral("cs_xsws"), 2},
        {QStringLiteral("cs_zjbj"), 1},   {QStringLiteral("cs_hbfh"), QStringLiteral("￥")},
        {QStringLiteral("cs_tx"), 1},     {QStringLiteral("cs_mryt"), 1},      {QStringLiteral("cs_possk"), 1},
        {QStringLiteral("cs_xsjgts"), 1}, {QStringLiteral("cs_activatets"), 1}, {QStringLiteral("cs_cs013"), 1},
        {QStringLiteral("cs_posrq"), 1},
    };
    // The row is built from the parsed jxc_xtcs columns, not from a fixed list. A column added to
    // the jxc_xtcs text is therefore seeded too, with 0 or empty text unless it is listed in
    // nonZero.
    TSeedRow r;
    for (const auto& c : columns) {
        // id is the Counter column and gets no value in any seed row, so it is left out here as
        // well.
        if (c.first == QLatin1String("id"))
            continue;
        r.columns << c.first;
        // A type counts as text if it contains "char" (varchar, nvarchar) or is exactly "text".
        // For example, "cs_ts varchar (64)" gets kEmpty, "cs_tax numeric(28,8)" gets 0, and
        // "cs_cbjs int" gets 2 from nonZero.
        const bool isText = c.second.contains(QLatin1String("char")) || c.second == QLatin1String("text");
        r.values << nonZero.value(c.first, isText ? QVariant(kEmpty) : QVariant(0));
    }
    // jxc_xtcs receives exactly one row.
    return {r};
}

// Picks the seed rows for a table by exact, case-sensitive name. A table with no branch gets an
// empty list. columns is read only by the jxc_xtcs branch; the other branches name their columns
// themselves.
QList<TSeedRow> seedsFor(const QString& table, const QList<QPair<QString, QString>>& columns)
{
    const QString n = table;
    if (n == QLatin1String("jxc_skin"))
        return {seed("skin_name,a_name", {QStringLiteral("iMaginary"), QStringLiteral("admin")})};
    // Two category rows. The second row's gc_pid is 1, equal to the first row's gc_cid, and its
    // gc_cid is 2, which is the value the goods seed row uses.
    if (n == QLatin1String("jxc_goodsclass"))
        return {seed("gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key", {QStringLiteral("所有类别"), 0, 1, kEmpty, QStringLiteral("SYLB"), 1}),
                seed("gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key",
                     {QStringLiteral("默认类别"), 1, 2, QStringLiteral("1000"), QStringLiteral("MRLB"), 2})};
    if (n == QLatin1String("jxc_goods"))
        return goodsSeeds();
    if (n == QLatin1String("jxc_color"))
        return {seed("color_sn,color_name,color_jm,color_date,color_click",
                     {QStringLiteral("100001"), QStringLiteral("红色"), QStringLiteral("FXG"), QStringLiteral("2012-01-01"), 0}),
                seed("color_sn,color_name,color_jm,color_date,color_click",
                     {QStringLiteral("100002"), QStringLiteral("蓝色"), QStringLiteral("MKE B"), QStringLiteral("2012-01-01"), 0})};
    if (n == QLatin1String("jxc_dw"))
        return {seed("dw_sn,dw_name", {QStringLiteral("100001"), QStringLiteral("台")}),
                seed("dw_sn,dw_name", {QStringLiteral("100002"), QStringLiteral("套")})};
    if (n == QLatin1String("jxc_ggxh"))
        return {seed("gg_sn,gg_name", {QStringLiteral("100001"), QStringLiteral("华硕")}),
                seed("gg_sn,gg_name", {QStringLiteral("100002"), QStringLiteral("捷波")})};
    if (n == QLatin1String("jxc_ghsxx"))
        return {seed("ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,ghs_lwje,ghs_default,ghs_pl,ghs_forbid,gt_name,z_name",
                     {QStringLiteral("100001"), QStringLiteral("普通供货商"), QStringLiteral("PTGHS"), kEmpty, kEmpty, kEmpty,
                      QStringLiteral("普通供货商为一些零碎的,不固定的商品供货商"), 0, 1, 0, 0, kEmpty, kEmpty})};
    if (n == QLatin1String("jxc_import"))
        return importSeeds();
    // The numbers come from "10000%1" with i + 1: i = 0 gives "100001" and i = 2 gives "100003".
    // The loop bound 3 must match the length of names.
    if (n == QLatin1String("jxc_ghstype")) {
        QList<TSeedRow> s;
        const char* names[] = {"A级供货商", "B级供货商", "C级供货商"};
        for (int i = 0; i < 3; ++i)
            s << seed("gt_sn,gt_name,gt_default", {QStringLiteral("10000%1").arg(i + 1), QString::fromUtf8(names[i]), 0});
        return s;
    }
    if (n == QLatin1String("jxc_zone"))
        return {seed("z_sn,z_name,z_jm,z_default", {QStringLiteral("100001"), QStringLiteral("省会地区"), QStringLiteral("SHDQ"), 0}),
                seed("z_sn,z_name,z_jm,z_default", {QStringLiteral("100002"), QStringLiteral("地市区域"), QStringLiteral("DSDQ"), 0}),
                seed("z_sn,z_name,z_jm,z_default", {QStringLiteral("100003"), QStringLiteral("其他区域"), QStringLiteral("QTDQ"), 0})};
    // kt_sn "1000" equals the number given to the first jxc_khtype seed row, and kh_default is 1
    // for this single customer row.
    if (n == QLatin1String("jxc_khxx"))
        return {seed("kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,kh_default,kh_pl,kh_forbid,kt_name,z_name,kt_sn",
                     {QStringLiteral("100001"), QStringLiteral("普通客户"), QStringLiteral("PTKH"), kEmpty, kEmpty, kEmpty, kEmpty, 0, 1, 0,
                      0, kEmpty, kEmpty, QStringLiteral("1000")})};
    // Here the pattern is "100%1" with i itself: i = 0 gives "1000" and i = 5 gives "1005". These
    // are four characters, unlike the six-character numbers of the other seeded tables.
    if (n == QLatin1String("jxc_khtype")) {
        QList<TSeedRow> s;
        const char* names[] = {"零售客户", "一级", "二级", "三级", "四级", "五级"};
        for (int i = 0; i < 6; ++i)
            s << seed("kt_sn,kt_name,kt_default", {QStringLiteral("100%1").arg(i), QString::fromUtf8(names[i]), 0});
        return s;
    }
    // r_sn "100001" is the number of the single jxc_role seed row, so the seeded operator gets
    // that role's rights.
    if (n == QLatin1String("jxc_admin"))
        // The password column holds a salted hash, never the typed text; this one is of "".
        return {seed("a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt",
                     {QStringLiteral("100001"), QStringLiteral("admin"), QStringLiteral("100001"), hashPassword(kEmpty), 0, 1, 0, 0})};
    if (n == QLatin1String("jxc_role")) {
        // Each of the seven rights columns gets a string of 60 '1' characters. The columns are
        // declared varchar (64), so the text fits.
        const QString all = QString(60, QLatin1Char('1'));
        return {seed("r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz",
                     {QStringLiteral("100001"), QStringLiteral("系统管理员"), all, all, all, all, all, all, all})};
    }
    // Six tip texts, each seeded with mr_state "0" and the same mr_rq text. mr_state is declared
    // varchar (1), so the state is a one-character string, not a number.
    if (n == QLatin1String("jxc_mryt")) {
        static const char* tips[] = {
            "同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。单据的单号中也有操作员的编号，如果同时登录可能会造成单据号的重复。",
            "商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，00012是该类商品的序号，由00001开始向后排。",
            "普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，统称为普通供货商。",
            "普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,统称为普通客户。",
            "系统中默认采用小单位，即以销售时的最小销售单位为准；采购进货时的进货单位也是以最小单位为准。",
            "系统对商品成本价，采用加权平均算法! ",
        };
        QList<TSeedRow> s;
        for (const char* tip : tips)
            s << seed("mr_ts,mr_state,mr_rq", {QString::fromUtf8(tip), QStringLiteral("0"), QStringLiteral("2011-1-1")});
        return s;
    }
    // The only branch that uses the parsed columns; see xtcsSeeds.
    if (n == QLatin1String("jxc_xtcs"))
        return xtcsSeeds(columns);
    // "10000%1" with i + 1 numbers the five departments "100001" through "100005".
    if (n == QLatin1String("jxc_dept")) {
        QList<TSeedRow> s;
        const char* names[] = {"默认部门", "生产部", "设备部", "工程部", "其他部门"};
        for (int i = 0; i < 5; ++i)
            s << seed("de_sn,de_name", {QStringLiteral("10000%1").arg(i + 1), QString::fromUtf8(names[i])});
        return s;
    }
    if (n == QLatin1String("jxc_hjxx"))
        return {seed("hj_sn,hj_name,hj_wz,hj_flag",
                     {QStringLiteral("100001"), QStringLiteral("默认货架"), QStringLiteral("默认位置"), QStringLiteral("1")})};
    // A single email settings row, with every listed text empty and every flag and number 0.
    if (n == QLatin1String("jxc_email"))
        return {seed("e_smtp,e_sqpwd,e_email,e_lx,e_date,e_fj1,e_fj2,e_fj3,e_fj4,e_fj5,e_fj6,e_fj7,e_fj8,e_fj9,e_send",
                     {kEmpty, kEmpty, kEmpty, 0, kEmpty, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})};
    if (n == QLatin1String("jxc_xtzt"))
        // The built-in account set, proposed first at login.
        return {seed("zt_sn,zt_name,zt_default,zt_forbid,zt_dbname,zt_dbpwd,zt_note",
                     {QStringLiteral("100001"), QStringLiteral("总帐套"), 1, 0, QStringLiteral("jxc.mdb"), kEmpty, kEmpty})};
    // Tables without a branch, such as jxc_log or the document tables, start empty. makeDef never
    // calls this for jxc_company.
    return {};
}

// Lookups that the ledgers, document lists and goods searches make on every use.
QStringList indexesFor(const QString& table)
{
    // Each string is one index, with its columns in key order. This map is consulted only at the
    // end, for tables that none of the branches below claim.
    static const QHash<QString, QStringList> idx = {
        // by goods and date; it also carries the figures the stock reports and the sales summaries
        // sum over a period, so that a year is read off this index alone, goods by goods; the date
        // index holds the id too: a period's first and last id are read off it alone on a server as
        // well (SQLite keeps the row id in every index anyway)
        {QStringLiteral("jxc_goodslist"), {QStringLiteral("g_sn,gl_kdrq,id,gl_flag,gl_sl,gl_zje,gl_zcb,ghs_sn,ghs_name,gl_lr"),
                                           QStringLiteral("gl_djh"), QStringLiteral("gl_kdrq,id"),
                                           QStringLiteral("ghs_sn,gl_kdrq")}},
        {QStringLiteral("jxc_ysyfk"), {QStringLiteral("k_type,k_ghskh,k_rq,id"), QStringLiteral("gl_djh")}},
        {QStringLiteral("jxc_goods"), {QStringLiteral("g_sn"), QStringLiteral("g_sptm"), QStringLiteral("g_name"), QStringLiteral("gc_sn"),
                                       QStringLiteral("g_jy,g_cgpl,g_sn"), QStringLiteral("g_jy,g_xspl,g_sn"),
                                       // the statements join every ledger row of their period to its category
                                       QStringLiteral("g_sn,gc_sn")}},
        {QStringLiteral("jxc_goodsclass"), {QStringLiteral("gc_sn")}},
        {QStringLiteral("jxc_ghsxx"), {QStringLiteral("ghs_sn")}},
        {QStringLiteral("jxc_khxx"), {QStringLiteral("kh_sn")}},
        {QStringLiteral("jxc_dept"), {QStringLiteral("de_sn")}},
        {QStringLiteral("jxc_tempspxf"), {QStringLiteral("a_name")}},
        {QStringLiteral("jxc_goodstm"), {QStringLiteral("g_sptm"), QStringLiteral("g_sn")}},
        {QStringLiteral("jxc_goodsdw"), {QStringLiteral("g_sn"), QStringLiteral("g_sptm")}},
        {QStringLiteral("jxc_goodsdwtmp"), {QStringLiteral("a_name"), QStringLiteral("g_sptm")}},
        {QStringLiteral("jxc_goodstmp"), {QStringLiteral("a_name"), QStringLiteral("g_sptm")}},
        {QStringLiteral("jxc_plxx"), {QStringLiteral("g_sn"), QStringLiteral("pl_gsn")}},
        {QStringLiteral("jxc_khbj"), {QStringLiteral("g_sn,kh_sn")}},
        {QStringLiteral("jxc_tm"), {QStringLiteral("g_sn")}},
        // the operators' work rows, each summary's in the order it is listed
        {QStringLiteral("jxc_jxchz"), {QStringLiteral("a_name,hz_flag,id2")}},
    };
    // Document lines are also looked up by goods (deleting or renumbering a goods item).
    static const QStringList lineTables = {
        QStringLiteral("jxc_jhsp"),   QStringLiteral("jxc_thsp"),   QStringLiteral("jxc_lsxssp"), QStringLiteral("jxc_xsthsp"),
        QStringLiteral("jxc_scrksp"), QStringLiteral("jxc_bmlysp"), QStringLiteral("jxc_kcpdsp"),
    };
    // Department lines are also found by the issue a return takes back (an issue cannot lose its
    // audit while an audited return names it).
    // An entry tab opens on its operator's latest lines.
    if (table == QLatin1String("jxc_bmlysp"))
        return {QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("gl_djh2"), QStringLiteral("a_name,id")};
    // This check must come after the jxc_bmlysp one. jxc_bmlysp is also in lineTables and would
    // otherwise lose its gl_djh2 index.
    if (lineTables.contains(table))
        return {QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("a_name,id")};
    // Purchase receipts are listed by status and date (pending tab, query tab) and by supplier
    // (the picker's goods of one supplier).
    if (table == QLatin1String("jxc_jhd"))
        return {QStringLiteral("gl_djh"), QStringLiteral("j_status,j_jhrq"), QStringLiteral("ghs_sn")};
    // Sales the same way, by customer.
    if (table == QLatin1String("jxc_lsxsd"))
        return {QStringLiteral("gl_djh"), QStringLiteral("ls_status,ls_xsrq"), QStringLiteral("kh_sn")};
    // The other headers the document query and their own lists read by status and date.
    static const QHash<QString, QString> statusDate = {
        {QStringLiteral("jxc_thd"), QStringLiteral("th_status,th_thrq")},
        {QStringLiteral("jxc_xsthd"), QStringLiteral("th_status,th_xsrq")},
        {QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status,sc_rq")},
        {QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status,ly_rq")},
        {QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status,pd_rq")},
    };
    // A header listed here gets its document number index plus one status-and-date index. For
    // example, jxc_kcpd gets "gl_djh" and "pd_status,pd_rq".
    if (statusDate.contains(table))
        return {QStringLiteral("gl_djh"), statusDate.value(table)};
    // Checked case by case, every entry except jxc_ysyfk_dj has already been caught by the
    // branches above. jxc_ysyfk_dj is therefore the only table that gets here and receives just
    // the gl_djh index.
    static const QStringList documentTables = {
        QStringLiteral("jxc_jhd"),   QStringLiteral("jxc_jhsp"),   QStringLiteral("jxc_thd"),    QStringLiteral("jxc_thsp"),
        QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_lsxssp"), QStringLiteral("jxc_xsthd"),  QStringLiteral("jxc_xsthsp"),
        QStringLiteral("jxc_scrkd"), QStringLiteral("jxc_scrksp"), QStringLiteral("jxc_bmlyd"),  QStringLiteral("jxc_bmlysp"),
        QStringLiteral("jxc_kcpd"),  QStringLiteral("jxc_kcpdsp"), QStringLiteral("jxc_ysyfk_dj"),
    };
    // Any table listed here and not caught above gets only the document number index.
    if (documentTables.contains(table))
        return {QStringLiteral("gl_djh")};
    // QHash::value returns an empty list for a table not in idx, so such a table gets no indexes.
    return idx.value(table);
}

// Assembles one table definition. Name, columns, seeds and indexes are each derived only from the
// raw entry's name and column text.
TTableDef makeDef(const RawTable& raw)
{
    TTableDef d;
    d.name = QString::fromLatin1(raw.name);
    d.columns = parseColumns(raw.columns);
    // jxc_company is skipped explicitly, so it gets no seed rows even if seedsFor someday gains a
    // branch for it.
    if (d.name != QLatin1String("jxc_company"))
        d.seeds = seedsFor(d.name, d.columns);
    // Indexes are chosen by name alone and do not check that the named columns exist in d.columns.
    d.indexes = indexesFor(d.name);
    return d;
}

} // namespace

// Returns every account table in kAccountTables order. The list is built once, on the first call.
// C++ guarantees that a function-local static is initialised once even under concurrent first
// calls.
const QList<TTableDef>& accountTables()
{
    // Everything is parsed and seeded eagerly here. The first call therefore also runs
    // hashPassword for the jxc_admin seed row.
    static const QList<TTableDef> defs = [] {
        QList<TTableDef> l;
        for (const RawTable& raw : kAccountTables)
            l << makeDef(raw);
        return l;
    }();
    return defs;
}

// The registry table's definition is built on its first call and kept apart from accountTables, so
// account-set creation does not produce it.
const TTableDef& registryTableDef()
{
    static const TTableDef def = makeDef(kRegistryTable);
    return def;
}

// Looks a table up by name among the account tables only, so "jxc_xtzt" gives nullptr. The
// returned pointer refers into the static list and stays valid for the rest of the program.
const TTableDef* findTableDef(const QString& table)
{
    for (const TTableDef& d : accountTables()) {
        // The comparison ignores case, so "JXC_GOODS" finds jxc_goods. The linear scan returns the
        // first match.
        if (d.name.compare(table, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}
